// The Jet functions that the system's statements use, registered as SQL functions with VB
// semantics. Null in gives Null out (Jet's propagation), except IIf, whose Null condition is
// false.

#include "platform/db/db.h"

#include <sqlite3.h>

namespace db {
namespace {

using vb::Variant;

// Gives SQL statements VB's string, date and conversion functions. Each SQL call lands in one of
// the fn functions, which turns its SQLite arguments into VB values, runs the matching vb routine
// inside guarded() and hands the answer back through setResult() or setText(). Nothing is kept
// between calls, so a result depends on the arguments alone. registerJetFunctions() ties the names
// to a connection and has to run before a statement using them is prepared on it.
Variant argValue(sqlite3_value* v, bool datesFromText = false) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Variant::null();
    case SQLITE_INTEGER: return Variant(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    default: {
        // The text must be fetched before its length: the first call converts the value to UTF-16,
        // and the second then counts the bytes of that form. Two bytes make one QChar, so "ab"
        // gives 4 bytes and a length of 2. Blobs come this way too and are read as text.
        const void* p = sqlite3_value_text16(v);
        const int bytes = sqlite3_value_bytes16(v);
        const QString s(reinterpret_cast<const QChar*>(p), bytes / 2);
        if (datesFromText) {
            // Text that does not parse as a date stays a string, so asking for dates does not
            // reject other text.
            vb::DateValue d = 0;
            if (textToDate(s, &d)) return Variant::date(d);
        }
        return Variant(s);
    }
    }
}

// Looks at the SQLite types before any conversion; text(), whole() and dateArg() rely on their
// callers having ruled Null out.
bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

void setResult(sqlite3_context* ctx, const Variant& v) {
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null: sqlite3_result_null(ctx); break;
    // VB's True is -1, so a statement comparing the result with -1 matches; 1 would not.
    case vb::VarType::Boolean: sqlite3_result_int64(ctx, v.boolean() ? -1 : 0); break;
    case vb::VarType::Integer:
    case vb::VarType::Long: sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v.number())); break;
    case vb::VarType::Double:
    case vb::VarType::Currency: sqlite3_result_double(ctx, v.number()); break;
    case vb::VarType::Date: {
        const QByteArray t = dateToText(v.number()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes now, since t is gone when this block ends.
        sqlite3_result_text(ctx, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case vb::VarType::String: {
        const QString& s = v.string();
        // The length is in bytes, not characters: a string of 3 UTF-16 units passes 6.
        sqlite3_result_text16(ctx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    case vb::VarType::Error: sqlite3_result_error(ctx, "error value", -1); break;
    }
}

void setText(sqlite3_context* ctx, const QString& s) { setResult(ctx, Variant(s)); }

QString text(sqlite3_value* v) {
    const Variant a = argValue(v);
    // Numbers are taken as their VB text, so Left(123, 2) works on "123" and gives "12".
    return a.isString() ? a.string() : vb::CStr(a);
}

int whole(sqlite3_value* v) {
    const Variant a = argValue(v);
    return static_cast<int>(vb::CLng(a));
}

// Runs one function body and turns a VB error into an SQL error.
template <typename F>
void guarded(sqlite3_context* ctx, F&& body) {
    // SQLite calls these functions from C, and an exception must not unwind through its frames.
    try {
        body();
    } catch (const vb::VbError& e) {
        const QByteArray m = e.description().toUtf8();
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        const Variant a = argValue(argv[0]);
        if (a.isNull()) return setResult(ctx, a);
        // A number skips the text parse, but both ways yield a Double: the integer 5 comes back as
        // 5.0.
        const double d = a.isString() ? vb::Val(a.string()) : a.number();
        setResult(ctx, Variant(d));
    });
}

void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        setText(ctx, vb::Left(text(argv[0]), whole(argv[1])));
    });
}

void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        setText(ctx, vb::Right(text(argv[0]), whole(argv[1])));
    });
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        const int length = argc > 2 ? whole(argv[2]) : -1;
        // -1 means that no length was given. Without this test Mid('abc', 2, -1) would reach
        // vb::Mid exactly as Mid('abc', 2) does.
        if (argc > 2 && length < 0) throw vb::VbError(5, QStringLiteral("Mid 的长度不能为负数"));
        setText(ctx, vb::Mid(text(argv[0]), whole(argv[1]), length));
    });
}

void fnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        // Counts the characters of the value's text, so a number such as 123 has length 3.
        setResult(ctx, Variant(vb::Len(text(argv[0]))));
    });
}

// InStr([start,] text, sought [, compare]); compare 1 is a case-insensitive text compare.
void fnInStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        // With two arguments there is no start, so the text is argv[0]; from three on, argv[0] is
        // the start and the text moves to argv[1].
        if (argc == 2) return setResult(ctx, Variant(vb::InStr(text(argv[0]), text(argv[1]))));
        const bool textCompare = argc > 3 && whole(argv[3]) == 1;
        setResult(ctx, Variant(vb::InStr(whole(argv[0]), text(argv[1]), text(argv[2]), textCompare)));
    });
}

void fnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        setText(ctx, vb::Trim(text(argv[0])));
    });
}

void fnLTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        setText(ctx, vb::LTrim(text(argv[0])));
    });
}

void fnRTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        setText(ctx, vb::RTrim(text(argv[0])));
    });
}

void fnUCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        setText(ctx, vb::UCase(text(argv[0])));
    });
}

void fnLCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        setText(ctx, vb::LCase(text(argv[0])));
    });
}

void fnIIf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        const Variant c = argValue(argv[0]);
        const bool truth = c.isNull() ? false : vb::CBool(c);
        // Passes the chosen argument on as it is, keeping its SQLite type. SQLite has evaluated
        // both branches by now, so an error in the one not chosen still fails the statement.
        sqlite3_result_value(ctx, truth ? argv[1] : argv[2]);
    });
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        const Variant v = argValue(argv[0], true);
        if (v.isNull()) return sqlite3_result_null(ctx);
        // A Null pattern counts as none given; only a Null value makes the result Null.
        const QString fmt = argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL ? text(argv[1]) : QString();
        setText(ctx, vb::Format(v, fmt));
    });
}

// Date text is parsed by textToDate() first; numbers and other text are left to CDate.
vb::DateValue dateArg(sqlite3_value* v) { return vb::CDate(argValue(v, true)); }

void fnYear(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        setResult(ctx, Variant(vb::Year(dateArg(argv[0]))));
    });
}

void fnMonth(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        setResult(ctx, Variant(vb::Month(dateArg(argv[0]))));
    });
}

void fnDay(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
        setResult(ctx, Variant(vb::Day(dateArg(argv[0]))));
    });
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

void add(sqlite3* db, const char* name, int args, Fn fn) {
    // SQLITE_DETERMINISTIC promises equal results for equal arguments and lets SQLite reuse a
    // result within a statement, so a function that reads the clock or other changing state must
    // not be added here.
    sqlite3_create_function_v2(db, name, args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fn, nullptr, nullptr,
                               nullptr);
}

} // namespace

void registerJetFunctions(sqlite3* db) {
    add(db, "Val", 1, fnVal);
    add(db, "Left", 2, fnLeft);
    add(db, "Right", 2, fnRight);
    // Each argument count is registered by itself, so a call with another count, such as
    // Mid('abc'), is refused when the statement is prepared and fnMid can index argv[1] unchecked.
    add(db, "Mid", 2, fnMid);
    add(db, "Mid", 3, fnMid);
    add(db, "Len", 1, fnLen);
    add(db, "InStr", 2, fnInStr);
    add(db, "InStr", 3, fnInStr);
    add(db, "InStr", 4, fnInStr);
    // SQLite ignores case in function names, so this replaces its own one-argument trim on this
    // connection; the same goes for LTrim and RTrim.
    add(db, "Trim", 1, fnTrim);
    add(db, "LTrim", 1, fnLTrim);
    add(db, "RTrim", 1, fnRTrim);
    add(db, "UCase", 1, fnUCase);
    add(db, "LCase", 1, fnLCase);
    add(db, "IIf", 3, fnIIf);
    add(db, "Format", 1, fnFormat);
    add(db, "Format", 2, fnFormat);
    add(db, "Year", 1, fnYear);
    add(db, "Month", 1, fnMonth);
    add(db, "Day", 1, fnDay);
}

} // namespace db
