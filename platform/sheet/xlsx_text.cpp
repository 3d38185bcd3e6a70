// A part's text made what the readers take: decoded to UTF-8, checked to be XML characters,
// and its elements named by their namespaces rather than by the prefixes a writer chose.

#include "platform/sheet/sheeterror.h"
#include "platform/sheet/xlsx_internal.h"

#include <unicode/ucnv.h>

#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sheet::xlsx {

// ---- encodings ---------------------------------------------------------------------------

namespace {

enum class PartEncoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Latin1, Declared };

inline bool isXmlSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The XML declaration a part starts with: "<?xml" and a blank at its very first byte, up to
// its "?>" however far that is. Anything else there (<?xml-stylesheet ...?>) is none.
std::string_view xmlDeclaration(const char* data, std::size_t len) {
    if (len < 6 || std::memcmp(data, "<?xml", 5) != 0 || !isXmlSpace(data[5])) return {};
    const auto* close = static_cast<const char*>(memmem(data, len, "?>", 2));
    return close ? std::string_view(data, std::size_t(close - data)) : std::string_view();
}

// The value of the declaration's encoding="...", found as a pseudo-attribute (after a blank,
// before '='), else empty.
std::string_view encodingValue(std::string_view decl) {
    for (std::size_t at = decl.find("encoding"); at != std::string_view::npos; at = decl.find("encoding", at + 8)) {
        if (!isXmlSpace(decl[at - 1])) continue;
        std::size_t i = at + 8;
        while (i < decl.size() && isXmlSpace(decl[i])) ++i;
        if (i >= decl.size() || decl[i] != '=') continue;
        ++i;
        while (i < decl.size() && isXmlSpace(decl[i])) ++i;
        if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
        const std::size_t e = decl.find(decl[i], i + 1);
        return e == std::string_view::npos ? std::string_view() : decl.substr(i + 1, e - i - 1);
    }
    return {};
}

// The encoding's name in the declaration of a part that starts with one, else empty.
QByteArray declaredEncoding(const char* data, std::size_t len) {
    const std::string_view name = encodingValue(xmlDeclaration(data, len));
    return QByteArray(name.data(), qsizetype(name.size())).trimmed().toLower();
}

// XML's encoding names: a letter, then letters, digits, '.', '_' and '-'.
bool encodingName(const QByteArray& name) {
    if (name.isEmpty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'; });
}

// The encoding an XML parser takes the bytes to be in: a byte-order mark, the first
// characters ("<" or "<?") in UTF-16 or UTF-32, or the declaration's encoding. A declaration
// naming UTF-16 or UTF-32 over bytes that are neither is read as the bytes say.
PartEncoding encodingOf(const char* data, std::size_t len, QByteArray* declared = nullptr) {
    if (len < 2) return PartEncoding::Utf8;
    const auto b = [&](std::size_t i) { return i < len ? static_cast<unsigned char>(data[i]) : 0x100u; };
    if (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) return PartEncoding::Utf32BE;
    if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) return PartEncoding::Utf32LE;
    if (b(0) == 0xFE && b(1) == 0xFF) return PartEncoding::Utf16BE;
    if (b(0) == 0xFF && b(1) == 0xFE) return PartEncoding::Utf16LE;
    if (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<') return PartEncoding::Utf32BE;
    if (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0) return PartEncoding::Utf32LE;
    if (b(0) == 0 && b(1) == '<') return PartEncoding::Utf16BE;
    if (b(0) == '<' && b(1) == 0) return PartEncoding::Utf16LE;
    const QByteArray name = declaredEncoding(data, len);
    if (name.isEmpty() || name == "utf-8" || name == "utf8" || name.startsWith("utf-16") || name.startsWith("utf-32") ||
        name == "ucs-2" || name == "ucs-4" || name == "iso-10646-ucs-2")
        return PartEncoding::Utf8;
    if (name == "iso-8859-1" || name == "latin1") return PartEncoding::Latin1;
    if (declared) *declared = name;
    return PartEncoding::Declared;
}

// The declaration of a part decoded to UTF-8 names UTF-8, so that no parser decodes it again.
void declareUtf8(QByteArray& xml) {
    const std::string_view decl = xmlDeclaration(xml.constData(), std::size_t(xml.size()));
    const std::string_view name = encodingValue(decl);
    if (name.empty()) return;
    xml.replace(qsizetype(name.data() - xml.constData()), qsizetype(name.size()), "UTF-8");
}

[[noreturn]] void refuseCoding(const QString& partName, const QString& encoding) {
    throw SheetError(QStringLiteral("工作簿部件“%1”的文字编码（%2）有误，文件已损坏，本程序不能读取").arg(clip(partName), encoding));
}

// The text of a part in an encoding its declaration names, through the ICU converters. The
// names of the Chinese national encodings are read as GB18030, which holds GBK and GB2312 as
// they are: writers often declare GB2312 over text that uses GBK's characters.
QString decodeDeclared(const QByteArray& xml, const QByteArray& name, const QString& partName) {
    if (!encodingName(name))
        throw SheetError(QStringLiteral("工作簿部件“%1”声明的文字编码“%2”不是成立的编码名称，本程序不能读取").arg(clip(partName), clip(QString::fromLatin1(name))));
    static const char* const kGb[] = {"gbk", "gb2312", "gb_2312-80", "gb18030", "x-gbk", "cp936", "ms936", "windows-936",
                                      "csgb2312", "euc-cn", "chinese", "iso-ir-58"};
    const bool gb = std::any_of(std::begin(kGb), std::end(kGb), [&](const char* n) { return name == n; });
    const QString shown = QString::fromLatin1(name).toUpper();
    struct Closer { void operator()(UConverter* c) const { ucnv_close(c); } };
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, Closer> conv(ucnv_open(gb ? "GB18030" : name.constData(), &status));
    if (U_FAILURE(status) || !conv)
        throw SheetError(QStringLiteral("工作簿部件“%1”声明的文字编码“%2”本程序不能读取").arg(clip(partName), clip(QString::fromLatin1(name))));
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // no character takes fewer bytes than UTF-16 units; room to spare all the same
    QString text(xml.size() + 16, Qt::Uninitialized);
    const char* src = xml.constData();
    const char* const srcEnd = src + xml.size();
    qsizetype done = 0;
    for (;;) {
        auto* target = reinterpret_cast<UChar*>(text.data()) + done;
        UChar* const targetEnd = reinterpret_cast<UChar*>(text.data()) + text.size();
        status = U_ZERO_ERROR;
        ucnv_toUnicode(conv.get(), &target, targetEnd, &src, srcEnd, nullptr, true, &status);
        done = target - reinterpret_cast<UChar*>(text.data());
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        text.resize(text.size() * 2);
    }
    if (U_FAILURE(status)) refuseCoding(partName, shown);
    text.truncate(done);
    // an encoding that does not keep ASCII as it is would not have shown its own declaration
    if (!text.startsWith(QLatin1String("<?xml")))
        throw SheetError(QStringLiteral("工作簿部件“%1”声明的文字编码“%2”本程序不能读取").arg(clip(partName), clip(QString::fromLatin1(name))));
    return text;
}

} // namespace

bool isUtf8Part(const char* data, std::size_t len) { return encodingOf(data, len) == PartEncoding::Utf8; }

namespace {

// The text of a part not in UTF-8 (*enc tells), without its byte-order mark, its declaration
// as the file has it.
QString decodedText(const QByteArray& xml, const QString& partName, PartEncoding enc, const QByteArray& declared) {
    QString text;
    bool sound = true;
    const auto* u = reinterpret_cast<const unsigned char*>(xml.constData());
    const qsizetype n = xml.size();
    if (enc == PartEncoding::Declared) {
        text = decodeDeclared(xml, declared, partName);
    } else if (enc == PartEncoding::Latin1) {
        text = QString::fromLatin1(xml);
    } else if (enc == PartEncoding::Utf16LE || enc == PartEncoding::Utf16BE) {
        const bool le = enc == PartEncoding::Utf16LE;
        sound = n % 2 == 0;
        text.resize(n / 2);
        char16_t* to = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < n / 2; ++i) to[i] = char16_t(le ? u[2 * i] | u[2 * i + 1] << 8 : u[2 * i] << 8 | u[2 * i + 1]);
        // every surrogate in its pair
        for (qsizetype i = 0; sound && i < text.size(); ++i) {
            if (QChar::isHighSurrogate(to[i]) && i + 1 < text.size() && QChar::isLowSurrogate(to[i + 1])) ++i;
            else if (QChar::isSurrogate(to[i])) sound = false;
        }
    } else {
        const bool le = enc == PartEncoding::Utf32LE;
        sound = n % 4 == 0;
        std::vector<char32_t> points(std::size_t(n / 4));
        for (std::size_t i = 0; i < points.size(); ++i) {
            const unsigned char* c = u + 4 * i;
            points[i] = le ? char32_t(c[0] | c[1] << 8 | c[2] << 16 | char32_t(c[3]) << 24) : char32_t(c[3] | c[2] << 8 | c[1] << 16 | char32_t(c[0]) << 24);
            sound = sound && points[i] <= 0x10FFFF && !(points[i] >= 0xD800 && points[i] <= 0xDFFF);
        }
        text = QString::fromUcs4(points.data(), qsizetype(points.size()));
    }
    if (!sound)
        refuseCoding(partName, enc == PartEncoding::Utf16LE || enc == PartEncoding::Utf16BE ? QStringLiteral("UTF-16") : QStringLiteral("UTF-32"));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

} // namespace

QByteArray utf8Part(const QByteArray& xml, const QString& partName) {
    QByteArray declared;
    const PartEncoding enc = encodingOf(xml.constData(), std::size_t(xml.size()), &declared);
    if (enc == PartEncoding::Utf8) return xml;
    QByteArray out = decodedText(xml, partName, enc, declared).toUtf8();
    declareUtf8(out);
    return out;
}

// ---- characters --------------------------------------------------------------------------

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// 0x80 in each byte of v that is 0, nothing elsewhere.
inline std::uint64_t zeroBytes(std::uint64_t v) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((v & low7) + low7) | v | low7);
}

// Eight bytes of ASCII holding no control character and no '&': nothing to look at.
inline bool plainWord(std::uint64_t w) {
    const std::uint64_t control = (w - 0x20 * kOnes) & ~w & kHighs;
    const std::uint64_t a = w ^ (0x26 * kOnes);
    const std::uint64_t amp = (a - kOnes) & ~a & kHighs;
    return ((w & kHighs) | control | amp) == 0;
}

// The length of the UTF-8 sequence at u[0], 0 when it is none (overlong, a surrogate, past
// U+10FFFF, cut short).
std::size_t sequenceAt(const unsigned char* u, std::size_t left) {
    const unsigned char b = u[0];
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) { return i < left && u[i] >= lo && u[i] <= hi; };
    if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
    if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE) return cont(1) && cont(2) ? 3 : 0;
    // U+FFFE and U+FFFF are no characters XML takes
    if (b == 0xEF) return cont(1) && cont(2) && !(u[1] == 0xBF && u[2] >= 0xBE) ? 3 : 0;
    if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// The character reference at u[0] ("&#...;"): its length, or 0 when it is malformed or names
// no character XML takes (a control character but tab and line ends, a surrogate, U+FFFE,
// U+FFFF, past U+10FFFF), with the code it names.
std::size_t referenceAt(const unsigned char* u, std::size_t left, char32_t* code) {
    std::size_t i = 2;
    const bool hex = i < left && (u[i] == 'x' || u[i] == 'X');
    if (hex) ++i;
    const std::size_t digits = i;
    std::uint64_t v = 0;
    for (; i < left && u[i] != ';'; ++i) {
        int d = -1;
        if (u[i] >= '0' && u[i] <= '9') d = u[i] - '0';
        else if (hex && u[i] >= 'a' && u[i] <= 'f') d = u[i] - 'a' + 10;
        else if (hex && u[i] >= 'A' && u[i] <= 'F') d = u[i] - 'A' + 10;
        if (d < 0) return 0;
        v = std::min<std::uint64_t>(v * (hex ? 16 : 10) + std::uint64_t(d), 0x110000);
    }
    *code = char32_t(v);
    if (i == left || i == digits) return 0;
    if ((v < 0x20 && v != '\t' && v != '\n' && v != '\r') || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE || v == 0xFFFF) return 0;
    return i + 1;
}

// The length of the reference to one of XML's own entities at u[0] ('&'), 0 when it is none:
// looked at first, as formulas hold many (&quot;, &amp;).
inline std::size_t ownEntityLength(const unsigned char* u, std::size_t left) {
    if (left >= 4 && (u[1] == 'l' || u[1] == 'g') && u[2] == 't' && u[3] == ';') return 4;
    if (left >= 5 && u[1] == 'a' && u[2] == 'm' && u[3] == 'p' && u[4] == ';') return 5;
    if (left >= 6 && (std::memcmp(u + 1, "quot;", 5) == 0 || std::memcmp(u + 1, "apos;", 5) == 0)) return 6;
    return 0;
}

inline bool nameByte(unsigned char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80 ||
           (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// Whether the '&' at u[0] names an entity by a name and ';' (none but XML's own is defined);
// a '&' followed by no such name is left to the parsers, as before.
bool undefinedEntityAt(const unsigned char* u, std::size_t left) {
    std::size_t i = 1;
    while (i < left && i < 64 && nameByte(u[i], i == 1)) ++i;
    return i > 1 && i < left && u[i] == ';';
}

// Where references are not read: comments, processing instructions and CDATA, found by a scan
// that goes on from where the last call left it (`from`), for faults in the order of the text.
class UnreadMarkup {
public:
    explicit UnreadMarkup(const unsigned char* u, std::size_t n) : u_(u), n_(n) {}
    // The end of the unread markup that holds `at`, 0 when none does.
    std::size_t holding(std::size_t at) {
        while (from_ < at) {
            const auto* lt = static_cast<const unsigned char*>(std::memchr(u_ + from_, '<', at - from_));
            if (!lt) { from_ = at; break; }
            const std::size_t p = std::size_t(lt - u_);
            const char* close = nullptr;
            std::size_t skip = 0;
            if (n_ - p >= 4 && std::memcmp(lt, "<!--", 4) == 0) close = "-->", skip = 4;
            else if (n_ - p >= 9 && std::memcmp(lt, "<![CDATA[", 9) == 0) close = "]]>", skip = 9;
            else if (n_ - p >= 2 && lt[1] == '?') close = "?>", skip = 2;
            if (!close) { from_ = p + 1; continue; }
            const std::size_t len = std::strlen(close);
            const auto* e = static_cast<const unsigned char*>(memmem(lt + skip, n_ - p - skip, close, len));
            const std::size_t stop = e ? std::size_t(e - u_) + len : n_;
            if (stop > at) return stop;
            from_ = stop;
        }
        return 0;
    }

private:
    const unsigned char* u_;
    std::size_t n_;
    std::size_t from_ = 0;
};

} // namespace

std::optional<CharFault> charFault(const char* data, std::size_t n, bool* declares) {
    const auto* u = reinterpret_cast<const unsigned char*>(data);
    bool found = false;
    std::size_t i = 0;
    // a reference that names nothing may stand in a comment or CDATA, where it is only text
    UnreadMarkup unread(u, n);
    std::size_t unreadUntil = 0;
    while (i < n) {
        if (n - i >= 9) {
            std::uint64_t w, next;
            std::memcpy(&w, u + i, 8);
            if (declares && !found) {
                // "xm" pairs starting in these eight bytes, looked at in the same pass
                if (std::uint64_t pairs = zeroBytes(w ^ ('x' * kOnes))) {
                    std::memcpy(&next, u + i + 1, 8);
                    for (pairs &= zeroBytes(next ^ ('m' * kOnes)); pairs && !found; pairs &= pairs - 1) {
                        const std::size_t at = i + std::size_t(__builtin_ctzll(pairs) / 8);
                        found = n - at >= 5 && std::memcmp(u + at, "xmlns", 5) == 0;
                    }
                }
            }
            if (plainWord(w)) {
                i += 8;
                continue;
            }
        }
        const unsigned char b = u[i];
        if (b < 0x80) {
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return CharFault{i, CharFault::Control, b};
            if (b == '&' && i + 1 < n && u[i + 1] == '#' && i >= unreadUntil) {
                char32_t code = 0;
                const std::size_t len = referenceAt(u + i, n - i, &code);
                if (!len) {
                    unreadUntil = unread.holding(i);
                    if (!unreadUntil) return CharFault{i, CharFault::Reference, code};
                    ++i;
                    continue;
                }
                i += len;
                continue;
            }
            if (b == '&') {
                if (const std::size_t len = ownEntityLength(u + i, n - i)) {
                    i += len;
                    continue;
                }
                // no document type defines any other (one is refused): XML refuses the part
                if (i >= unreadUntil && undefinedEntityAt(u + i, n - i)) {
                    unreadUntil = unread.holding(i);
                    if (!unreadUntil) return CharFault{i, CharFault::Reference, 0};
                }
            }
            ++i;
            continue;
        }
        const std::size_t len = sequenceAt(u + i, n - i);
        if (!len) {
            if (b == 0xEF && n - i > 2 && u[i + 1] == 0xBF && u[i + 2] >= 0xBE) return CharFault{i, CharFault::NonCharacter, char32_t(0xFFFE + (u[i + 2] - 0xBE))};
            return CharFault{i, CharFault::Bytes, b};
        }
        i += len;
    }
    if (declares) {
        // the last bytes, where no eight followed
        const std::size_t tail = std::min<std::size_t>(n, 16);
        *declares = found || declaresNamespace(data + n - tail, data + n);
    }
    return std::nullopt;
}

QString charFaultText(const CharFault& f) {
    switch (f.kind) {
    case CharFault::Bytes:
        return QStringLiteral("含有不是 UTF-8 编码的字节（0x%1），文字会被读错：也许是另一种编码而没有声明")
            .arg(unsigned(f.code), 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
    case CharFault::Control:
        return QStringLiteral("含有 XML 不允许的控制字符 U+%1").arg(unsigned(f.code), 4, 16, QLatin1Char('0')).toUpper();
    case CharFault::NonCharacter:
        return QStringLiteral("含有 XML 不允许的非字符 U+%1").arg(unsigned(f.code), 4, 16, QLatin1Char('0')).toUpper();
    case CharFault::Reference:
        break;
    }
    return QStringLiteral("含有不成立的字符引用或未定义的实体，或引用了 XML 不允许的字符");
}

std::size_t fileOffset(const QByteArray& file, const QByteArray& text, std::size_t at) {
    QByteArray declared;
    const PartEncoding enc = encodingOf(file.constData(), std::size_t(file.size()), &declared);
    if (text.constData() == file.constData() || enc == PartEncoding::Utf8) return at;
    const QString original = decodedText(file, QString(), enc, declared);
    // the characters before the place, the file's encoding named where the text names UTF-8
    qsizetype units = QString::fromUtf8(text.constData(), qsizetype(std::min<std::size_t>(at, std::size_t(text.size())))).size();
    const std::string_view name = encodingValue(xmlDeclaration(text.constData(), std::size_t(text.size())));
    if (!name.empty() && std::size_t(name.data() - text.constData()) < at) {
        const QByteArray head = QStringView(original).left(65536).toUtf8();
        units += qsizetype(encodingValue(xmlDeclaration(head.constData(), std::size_t(head.size()))).size()) - qsizetype(name.size());
    }
    const QStringView before = QStringView(original).left(units);
    const auto b = [&](int i) { return i < file.size() ? static_cast<unsigned char>(file[i]) : 0x100u; };
    switch (enc) {
    case PartEncoding::Latin1:
        return std::size_t(before.size());
    case PartEncoding::Utf16LE:
    case PartEncoding::Utf16BE:
        return std::size_t(before.size()) * 2 + ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF) ? 2 : 0);
    case PartEncoding::Utf32LE:
    case PartEncoding::Utf32BE:
        return std::size_t(before.toUcs4().size()) * 4 + ((b(0) == 0xFF && b(1) == 0xFE) || (b(2) == 0xFE && b(3) == 0xFF) ? 4 : 0);
    default:
        break;
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(declared.constData(), &status);
    if (U_FAILURE(status)) status = U_ZERO_ERROR, conv = ucnv_open("GB18030", &status);
    const int32_t n = ucnv_fromUChars(conv, nullptr, 0, reinterpret_cast<const UChar*>(before.utf16()), int32_t(before.size()), &status);
    ucnv_close(conv);
    return std::size_t(std::max(n, 0));
}

void checkCharacters(const QByteArray& xml, const QString& partName, const QByteArray* file) {
    const std::optional<CharFault> f = charFault(xml.constData(), std::size_t(xml.size()));
    if (!f) return;
    const std::size_t at = file ? fileOffset(*file, xml, f->at) : f->at;
    throw SheetError(QStringLiteral("工作簿部件“%1”%2（第 %3 字节处），本程序不能读取").arg(clip(partName), charFaultText(*f)).arg(qulonglong(at) + 1));
}

// ---- namespaces --------------------------------------------------------------------------

namespace {

constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";
// Prefixes made up for namespaces the part binds to the default or to a prefix the readers
// reserve; a prefix of the part's that begins so is made up anew too.
constexpr std::string_view kMadeUp = "zt.";

struct RawAttr {
    std::string_view name, value;
    char quote = '"';
};

// The attributes of a start tag from p (after its name) to its '>' or "/>"; the position after
// the tag, or null when the tag does not end.
const char* tagAttrs(const char* p, const char* end, std::vector<RawAttr>& attrs, bool& selfClosed) {
    attrs.clear();
    selfClosed = false;
    for (;;) {
        while (p < end && isXmlSpace(*p)) ++p;
        if (p >= end) return nullptr;
        if (*p == '>') return p + 1;
        if (*p == '/') {
            if (p + 1 < end && p[1] == '>') { selfClosed = true; return p + 2; }
            return nullptr;
        }
        const char* ns = p;
        while (p < end && *p != '=' && !isXmlSpace(*p) && *p != '>' && *p != '/') ++p;
        const char* ne = p;
        while (p < end && isXmlSpace(*p)) ++p;
        if (p >= end || *p != '=' || ne == ns) return nullptr;
        ++p;
        while (p < end && isXmlSpace(*p)) ++p;
        if (p >= end || (*p != '"' && *p != '\'')) return nullptr;
        const char q = *p++;
        const char* vs = p;
        p = static_cast<const char*>(std::memchr(p, q, std::size_t(end - p)));
        if (!p) return nullptr;
        // '<' stands in no attribute value: a tag that runs into markup is damaged
        if (std::memchr(vs, '<', std::size_t(p - vs))) return nullptr;
        attrs.push_back({std::string_view(ns, std::size_t(ne - ns)), std::string_view(vs, std::size_t(p - vs)), q});
        ++p;
    }
}

const char* nameEnd(const char* p, const char* end) {
    while (p < end && !isXmlSpace(*p) && *p != '>' && *p != '/') ++p;
    return p;
}

std::pair<std::string_view, std::string_view> splitName(std::string_view q) {
    const std::size_t colon = q.find(':');
    if (colon == std::string_view::npos) return {std::string_view(), q};
    return {q.substr(0, colon), q.substr(colon + 1)};
}

const NamespaceName* canonicalOf(PartNames names, std::string_view uri) {
    for (const NamespaceName& n : names)
        if (uri == n.uri) return &n;
    return nullptr;
}

// A prefix the readers take in a meaning of their own: the canonical namespaces' and "r".
const char* reservedUri(PartNames names, std::string_view prefix) {
    if (prefix == "r") return kNsRel;
    for (const NamespaceName& n : names)
        if (*n.prefix && prefix == n.prefix) return n.uri;
    return nullptr;
}

bool hasDefault(PartNames names) {
    return std::any_of(names.begin(), names.end(), [](const NamespaceName& n) { return !*n.prefix; });
}

// A part the readers can take by its names as it is: the root binds every namespace they
// know to the prefix they know it by (or leaves it unbound), binds nothing else to those
// prefixes, and nothing after the root declares a namespace. Every element they look for
// then carries the name they look for, and every other element a prefix of its own.
// Declarations are looked for up to `stop` (the end when null).
bool plainNames(const char* data, const char* end, PartNames names, const char* stop = nullptr) {
    const char* p = rootStart(data, end);
    if (!p) return true;                    // no root: the parser says what is wrong
    std::vector<RawAttr> attrs;
    bool self = false;
    const char* after = tagAttrs(nameEnd(p + 1, end), end, attrs, self);
    if (!after) return false;
    for (const RawAttr& a : attrs) {
        if (a.name == "xmlns") {
            if (!hasDefault(names) || !canonicalOf(names, a.value) || *canonicalOf(names, a.value)->prefix) return false;
        } else if (a.name.starts_with("xmlns:")) {
            const std::string_view prefix = a.name.substr(6);
            if (const NamespaceName* c = canonicalOf(names, a.value); c && prefix != c->prefix) return false;
            if (const char* r = reservedUri(names, prefix); r && a.value != r) return false;
            if (a.value == std::string_view(kNsRel) && prefix != "r") return false;
            if (prefix.starts_with(kMadeUp)) return false;
        }
    }
    if (!stop) stop = end;
    return after >= stop || !memmem(after, std::size_t(stop - after), "xmlns", 5);
}

class Renamer {
public:
    Renamer(const QByteArray& xml, const QString& part, PartNames names)
        : data_(xml.constData()), end_(data_ + xml.size()), part_(part), names_(names) {
        // what a part that declares nothing means: the readers' own namespaces
        for (const NamespaceName& n : names_) bind(n.prefix, n.uri, n.prefix);
        bind("r", kNsRel, "r");
        bind("xml", kXmlNs, "xml");
        if (!hasDefault(names_)) bind("", "", "");
    }

    // The part rewritten, or the same bytes when nothing needed to change.
    QByteArray run(const QByteArray& xml) {
        out_.reserve(xml.size() + 256);
        const char* p = data_;
        const char* copied = p;
        std::vector<RawAttr> attrs;
        while ((p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end_ - p))))) {
            const std::size_t left = std::size_t(end_ - p);
            if (left >= 4 && std::memcmp(p, "<!--", 4) == 0) { p = skipTo(p + 4, "-->"); continue; }
            if (left >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) { p = skipTo(p + 9, "]]>"); continue; }
            if (left >= 2 && p[1] == '?') { p = skipTo(p + 2, "?>"); continue; }
            if (left >= 2 && p[1] == '!') { p = skipDoctype(p); continue; }
            out_.append(copied, std::size_t(p - copied));
            p = left >= 2 && p[1] == '/' ? endTag(p) : startTag(p, attrs);
            copied = p;
        }
        if (!frames_.empty()) malformed(QStringLiteral("元素 <%1> 没有结束").arg(show(frames_.back().name)));
        if (!changed_) return xml;
        out_.append(copied, std::size_t(end_ - copied));
        if (needR_ && rootDeclEnd_) out_.insert(rootDeclEnd_, std::string(" xmlns:r=\"") + kNsRel + "\"");
        return QByteArray(out_.data(), qsizetype(out_.size()));
    }

private:
    struct Binding {
        std::string uri, out;
    };
    struct Frame {
        std::string_view name;          // as the part writes it, for its end tag
        std::string out;                // as written out
        std::vector<std::string> bound; // the prefixes its start tag bound
    };

    [[noreturn]] void malformed(const QString& why) const {
        throw SheetError(QStringLiteral("工作簿部件“%1”的 XML 格式错误：%2").arg(clip(part_), why));
    }
    [[noreturn]] void badNames(const QString& why) const {
        throw SheetError(QStringLiteral("工作簿部件“%1”的 XML 命名空间有误：%2，本程序不能读取").arg(clip(part_), why));
    }
    static QString show(std::string_view s) { return clip(QString::fromUtf8(s.data(), qsizetype(std::min<std::size_t>(s.size(), 200)))); }

    const char* skipTo(const char* p, const char* close) {
        const std::size_t n = std::strlen(close);
        const char* e = static_cast<const char*>(memmem(p, std::size_t(end_ - p), close, n));
        if (!e) malformed(QStringLiteral("注释、CDATA 或处理指令没有结束"));
        return e + n;
    }
    // a document type, with its internal subset and quoted texts
    const char* skipDoctype(const char* p) {
        int depth = 0;
        for (++p; p < end_; ++p) {
            if (*p == '"' || *p == '\'') {
                const char* q = static_cast<const char*>(std::memchr(p + 1, *p, std::size_t(end_ - p - 1)));
                if (!q) break;
                p = q;
            } else if (*p == '[') {
                ++depth;
            } else if (*p == ']') {
                --depth;
            } else if (*p == '>' && depth <= 0) {
                return p + 1;
            }
        }
        malformed(QStringLiteral("文档类型声明没有结束"));
    }

    void bind(std::string_view prefix, std::string_view uri, std::string_view out) {
        scope_[std::string(prefix)].push_back({std::string(uri), std::string(out)});
    }
    const Binding* lookup(std::string_view prefix) const {
        const auto it = scope_.find(prefix);
        return it == scope_.end() || it->second.empty() ? nullptr : &it->second.back();
    }
    std::string madeUp() { return std::string(kMadeUp) + std::to_string(++madeUp_); }

    // The prefix a namespace bound in the part is written under.
    std::string outPrefix(std::string_view prefix, std::string_view uri) {
        if (const NamespaceName* c = canonicalOf(names_, uri)) return c->prefix;
        if (uri == std::string_view(kNsRel)) return prefix.empty() ? madeUp() : std::string(prefix);
        if (prefix.empty() || reservedUri(names_, prefix) || prefix.starts_with(kMadeUp)) return madeUp();
        return std::string(prefix);
    }

    // name as written out, for an element (attribute false) or an attribute
    std::string outName(std::string_view qname, bool attribute) {
        const auto [prefix, local] = splitName(qname);
        if (attribute && prefix.empty()) return std::string(qname);
        const Binding* b = lookup(prefix);
        if (!b) {
            // an element under a prefix bound nowhere would vanish from what is read: refused,
            // as XML refuses it; an attribute so named is left as it is, as the fast readers leave it
            if (!attribute || prefix.starts_with(kMadeUp)) badNames(QStringLiteral("前缀“%1”没有声明").arg(show(prefix)));
            return std::string(qname);
        }
        if (b->uri.empty()) {
            if (hasDefault(names_) && !attribute) badNames(QStringLiteral("元素 <%1> 不属于任何命名空间").arg(show(qname)));
            return std::string(local);
        }
        if (attribute) {
            if (b->uri == kNsRel) {
                if (prefix != "r") { changed_ = true; needR_ = needR_ || !rootBindsR_; }
                return "r:" + std::string(local);
            }
            if (const NamespaceName* c = canonicalOf(names_, b->uri); c && !*c->prefix)
                badNames(QStringLiteral("属性“%1”属于不该有属性的命名空间").arg(show(qname)));
        }
        std::string out = b->out.empty() ? std::string(local) : b->out + ':' + std::string(local);
        if (out != qname) changed_ = true;
        return out;
    }

    const char* startTag(const char* p, std::vector<RawAttr>& attrs) {
        const char* ne = nameEnd(p + 1, end_);
        const std::string_view qname(p + 1, std::size_t(ne - p - 1));
        bool self = false;
        const char* after = tagAttrs(ne, end_, attrs, self);
        if (!after || qname.empty()) malformed(QStringLiteral("标记“%1”不完整").arg(show(std::string_view(p, std::min<std::size_t>(std::size_t(end_ - p), 40)))));
        if (frames_.size() >= std::size_t(kMaxXmlDepth)) refuseDepth(part_);
        const bool root = !seenRoot_;
        seenRoot_ = true;
        Frame f;
        f.name = qname;
        // the declarations first: they hold for the element's own name and attributes
        std::string decls;
        if (root) {
            for (const NamespaceName& n : names_) {
                decls += *n.prefix ? std::string(" xmlns:") + n.prefix : std::string(" xmlns");
                decls += "=\"";
                decls += n.uri;
                decls += '"';
            }
        }
        for (const RawAttr& a : attrs) {
            const bool isDefault = a.name == "xmlns";
            if (!isDefault && !a.name.starts_with("xmlns:")) continue;
            const std::string_view prefix = isDefault ? std::string_view() : a.name.substr(6);
            if (!isDefault && a.value.empty()) badNames(QStringLiteral("前缀“%1”绑定了空的命名空间").arg(show(prefix)));
            if (prefix == "xml" || prefix == "xmlns") continue;
            std::string out;
            bool keep = false;
            if (a.value.empty()) {
                out.clear();                // the default undeclared: no namespace
            } else {
                out = outPrefix(prefix, a.value);
                const bool canonical = canonicalOf(names_, a.value) != nullptr;
                keep = !canonical;
                if (root && prefix == "r" && a.value == std::string_view(kNsRel)) rootBindsR_ = true;
            }
            if (keep) {
                decls += " xmlns:";
                decls += out;
                decls += '=';
                decls += a.quote;
                decls += a.value;
                decls += a.quote;
            }
            // a binding dropped or moved to another prefix changes the text; one the root
            // states again as the readers' own does not
            if (!keep || out != prefix) {
                const NamespaceName* c = canonicalOf(names_, a.value);
                const bool restated = root && c && (isDefault ? !*c->prefix : prefix == c->prefix);
                if (!restated) changed_ = true;
            }
            bind(prefix, a.value, out);
            f.bound.push_back(std::string(prefix));
        }
        if (root) {
            // the readers' own namespaces stated on the root where the part left them out
            for (const NamespaceName& n : names_) {
                const std::string_view decl = *n.prefix ? std::string_view(n.prefix) : std::string_view();
                const bool stated = std::any_of(attrs.begin(), attrs.end(), [&](const RawAttr& a) {
                    return (decl.empty() ? a.name == "xmlns" : a.name.starts_with("xmlns:") && a.name.substr(6) == decl) && a.value == n.uri;
                });
                if (!stated) changed_ = true;
            }
        }
        f.out = outName(qname, false);
        out_ += '<';
        out_ += f.out;
        if (root) rootDeclEnd_ = out_.size();
        out_ += decls;
        for (const RawAttr& a : attrs) {
            if (a.name == "xmlns" || a.name.starts_with("xmlns:")) continue;
            out_ += ' ';
            out_ += outName(a.name, true);
            out_ += '=';
            out_ += a.quote;
            out_ += a.value;
            out_ += a.quote;
        }
        out_ += self ? "/>" : ">";
        if (self) unbind(f);
        else frames_.push_back(std::move(f));
        return after;
    }

    const char* endTag(const char* p) {
        const char* ne = nameEnd(p + 2, end_);
        const std::string_view qname(p + 2, std::size_t(ne - p - 2));
        while (ne < end_ && isXmlSpace(*ne)) ++ne;
        if (ne >= end_ || *ne != '>') malformed(QStringLiteral("结束标记 </%1> 不完整").arg(show(qname)));
        if (frames_.empty() || frames_.back().name != qname)
            malformed(QStringLiteral("结束标记 </%1> 与开始标记不对应").arg(show(qname)));
        Frame& f = frames_.back();
        out_ += "</";
        out_ += f.out;
        out_ += '>';
        unbind(f);
        frames_.pop_back();
        return ne + 1;
    }

    void unbind(const Frame& f) {
        for (const std::string& prefix : f.bound) scope_.find(prefix)->second.pop_back();
    }

    const char* data_;
    const char* end_;
    const QString& part_;
    PartNames names_;
    // by prefix ("" the default), innermost last; looked up without making a string
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::vector<Binding>, Hash, std::equal_to<>> scope_;
    std::vector<Frame> frames_;
    std::string out_;
    std::size_t rootDeclEnd_ = 0;
    int madeUp_ = 0;
    bool seenRoot_ = false;
    bool changed_ = false;
    bool needR_ = false;
    bool rootBindsR_ = false;
};

} // namespace

namespace {

// A document type before the root: its entities and defaults would change what the part says,
// and no spreadsheet writer puts one in a part.
void refuseDocumentType(const QByteArray& xml, const QString& partName) {
    const char* p = xml.constData();
    const char* end = p + xml.size();
    const char* root = rootStart(p, end);
    if (!root) root = end;
    for (; (p = static_cast<const char*>(std::memchr(p, '<', std::size_t(root - p)))); ++p) {
        if (root - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            const char* e = static_cast<const char*>(memmem(p, std::size_t(root - p), "-->", 3));
            if (!e) break;
            p = e;
        } else if (root - p >= 2 && p[1] == '!') {
            throw SheetError(QStringLiteral("工作簿部件“%1”含有文档类型声明（DOCTYPE），其中的定义会改变部件的内容，电子表格文件不用它，本程序不能读取")
                                 .arg(clip(partName)));
        }
    }
}

} // namespace

QByteArray namedByNamespace(const QByteArray& xml, const QString& partName, PartNames names, bool* scanned) {
    refuseDocumentType(xml, partName);
    const bool plain = plainNames(xml.constData(), xml.constData() + xml.size(), names);
    if (scanned) *scanned = !plain;
    if (plain) return xml;
    return Renamer(xml, partName, names).run(xml);
}

QByteArray checkedNames(const QByteArray& xml, const QString& partName, PartNames names) {
    refuseDocumentType(xml, partName);
    return Renamer(xml, partName, names).run(xml);
}

bool plainHead(const char* data, std::size_t len) {
    const char* end = data + len;
    const char* stop = static_cast<const char*>(memmem(data, len, "<sheetData", 10));
    if (stop) {
        stop = static_cast<const char*>(std::memchr(stop, '>', std::size_t(end - stop)));
        stop = stop ? stop + 1 : end;
    }
    return plainNames(data, end, kMainNames, stop);
}

bool declaresNamespace(const char* begin, const char* end) {
    return memmem(begin, std::size_t(end - begin), "xmlns", 5) != nullptr;
}

QByteArray readablePart(const QByteArray& xml, const QString& partName, PartNames names, bool* scanned) {
    QByteArray text = utf8Part(xml, partName);
    checkCharacters(text, partName, &xml);
    return namedByNamespace(text, partName, names, scanned);
}

} // namespace sheet::xlsx
