#pragma once
// Small helpers for writing XML text by hand.

#include <QString>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace sheet::xml {

// Characters XML cannot carry go out as the file's own _xHHHH_ escape, which readers decode
// in texts; `underscores` protects a literal "_xHHHH_" so that it reads back as itself (always
// in texts; in an attribute only where its reader decodes escapes too).
inline void appendEscaped(std::string& out, const char* s, std::size_t n, bool attribute, bool underscores) {
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': if (attribute) out += "&quot;"; else out += c; break;
        case '\r': out += attribute ? "&#13;" : "_x000D_"; break;
        case '_':
            // a literal "_xHHHH_" would read back as an escape; protect its underscore
            if (underscores && i + 6 < n && s[i + 1] == 'x' && s[i + 6] == '_') out += "_x005F_";
            else out += c;
            break;
        case '\n': if (attribute) out += "&#10;"; else out += c; break;
        case '\t': if (attribute) out += "&#9;"; else out += c; break;
        default:
            // control characters are not allowed in XML 1.0; keep them in the file's own escape
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[16];
                const int len = std::snprintf(buf, sizeof buf, "_x%04X_", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out.append(buf, len);
            } else {
                out += c;
            }
        }
    }
}

inline void appendEscaped(std::string& out, const char* s, std::size_t n, bool attribute) {
    appendEscaped(out, s, n, attribute, !attribute);
}

inline void appendEscaped(std::string& out, const QString& s, bool attribute = false) {
    const QByteArray u = s.toUtf8();
    appendEscaped(out, u.constData(), static_cast<std::size_t>(u.size()), attribute);
}

inline void appendEscaped(std::string& out, QStringView s, bool attribute = false) {
    const QByteArray u = s.toUtf8();
    appendEscaped(out, u.constData(), static_cast<std::size_t>(u.size()), attribute);
}

inline void appendInt(std::string& out, long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Shortest text that reads back as the same double.
inline void appendDouble(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// An attribute copied from a file as it stood there: the name must be an XML name that is
// not in `out` yet (the fast cell scanner checks neither), the value is taken as raw text
// between quotes of either kind, so a '"' in it, a '<' or a stray '&' are escaped again and
// characters XML cannot carry are dropped. Anything else would make the saved part unreadable.
inline bool isNameChar(unsigned char c, bool first) {
    if (c >= 0x80 || c == '_' || c == ':' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

inline void appendEchoedAttribute(std::string& out, std::string_view name, std::string_view value) {
    if (name.empty() || name.find(':') != name.rfind(':') || name.front() == ':' || name.back() == ':') return;
    for (std::size_t i = 0; i < name.size(); ++i) if (!isNameChar(static_cast<unsigned char>(name[i]), i == 0)) return;
    for (std::size_t at = out.find(name); at != std::string::npos; at = out.find(name, at + 1))
        if (at > 0 && out[at - 1] == ' ' && out.compare(at + name.size(), 2, "=\"") == 0) return;
    out += ' ';
    out.append(name);
    out += "=\"";
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') { out += "&quot;"; continue; }
        if (c == '<') { out += "&lt;"; continue; }
        if (c == '&') {
            // a reference stays as it is; a bare ampersand gets escaped
            std::size_t j = i + 1;
            const bool numeric = j < value.size() && value[j] == '#';
            if (numeric) ++j;
            const bool hex = numeric && j < value.size() && (value[j] == 'x' || value[j] == 'X');
            if (hex) ++j;
            const std::size_t start = j;
            while (j < value.size() && j - start < 32) {
                const unsigned char d = static_cast<unsigned char>(value[j]);
                const bool ok = numeric ? (hex ? std::isxdigit(d) != 0 : (d >= '0' && d <= '9')) : isNameChar(d, j == start);
                if (!ok) break;
                ++j;
            }
            bool reference = j > start && j < value.size() && value[j] == ';';
            if (reference && !numeric) {
                const std::string_view ent = value.substr(start, j - start);
                reference = ent == "amp" || ent == "lt" || ent == "gt" || ent == "quot" || ent == "apos";
            }
            if (reference && numeric) {
                unsigned long cp = 0;
                std::from_chars(value.data() + start, value.data() + j, cp, hex ? 16 : 10);
                reference = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
            }
            if (reference) out.append(value.substr(i, j - i + 1)), i = j;
            else out += "&amp;";
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        out += c;
    }
    out += '"';
}

inline std::string attr(const char* name, const QString& value) {
    std::string s = " ";
    s += name;
    s += "=\"";
    appendEscaped(s, value, true);
    s += '"';
    return s;
}

// An attribute whose reader decodes _xHHHH_ escapes, as in a text.
inline std::string attrDecoded(const char* name, const QString& value) {
    std::string s = " ";
    s += name;
    s += "=\"";
    const QByteArray u = value.toUtf8();
    appendEscaped(s, u.constData(), static_cast<std::size_t>(u.size()), true, true);
    s += '"';
    return s;
}

} // namespace sheet::xml
