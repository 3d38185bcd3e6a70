#pragma once
// Small helpers for writing XML text by hand.

#include <QString>
#include <charconv>
#include <cstdio>
#include <string>

namespace sheet::xml {

inline void appendEscaped(std::string& out, const char* s, std::size_t n, bool attribute) {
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
            if (!attribute && i + 6 < n && s[i + 1] == 'x' && s[i + 6] == '_') out += "_x005F_";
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

inline std::string attr(const char* name, const QString& value) {
    std::string s = " ";
    s += name;
    s += "=\"";
    appendEscaped(s, value, true);
    s += '"';
    return s;
}

} // namespace sheet::xml
