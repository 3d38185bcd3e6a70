/*
 * Converts between a theme part's XML and its twelve base colours. One direction reads the colour
 * scheme into RGB values, starting from the defaults so that a slot it cannot read still has a
 * colour; the other writes a complete theme part from those same defaults. Both walk one slot
 * table by index, so its order is also the order of the colours returned and of the default
 * colours.
 */
#include "platform/sheet/theme.h"

#include "platform/sheet/xlsx_internal.h"

#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <string_view>

namespace sheet::theme {

namespace {

const char* const kSlots[12] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4",
                                "accent5", "accent6", "hlink", "folHlink"};

// Accepts exactly six hex digits of either case, so "0000FF" gives 255, while an empty text or an
// eight-digit value fails. The output is written only on success; readColors relies on this to
// keep a slot's default after a failed attempt.
bool parseHex(const char* v, std::uint32_t* out) {
    std::uint32_t x = 0;
    int n = 0;
    for (; v[n]; ++n) {
        const char c = v[n];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return false;
        if (n == 6) return false;
        x = x << 4 | std::uint32_t(d);
    }
    if (n != 6) return false;
    *out = x;
    return true;
}

// Masks off everything above the low 24 bits, so 0xFF00FF00 is written as "00FF00". Six digits and
// the terminating zero fit the buffer.
void appendHex(std::string& o, std::uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", unsigned(rgb & 0xFFFFFFu));
    o += buf;
}

// Font lists of the scheme: Latin, East Asian and complex script, then the simplified
// Chinese script entry programs look up for Chinese text.
void appendFont(std::string& o, const char* tag, const char* face) {
    // The face goes into the attribute as it is, without escaping, so it must hold no quote,
    // ampersand or angle bracket.
    o += "<a:"; o += tag; o += '>';
    o += "<a:latin typeface=\""; o += face; o += "\"/>";
    o += "<a:ea typeface=\""; o += face; o += "\"/>";
    o += "<a:cs typeface=\"\"/>";
    o += "<a:font script=\"Hans\" typeface=\""; o += face; o += "\"/>";
    o += "</a:"; o += tag; o += '>';
}

} // namespace

std::vector<std::uint32_t> readColors(const QByteArray& xml, const QString& partName) {
    pugi::xml_document doc;
    xlsx::parseXml(doc, xml, partName, xlsx::kThemeNames);
    const pugi::xml_node scheme = doc.first_element_by_path("a:theme/a:themeElements/a:clrScheme");
    std::vector<std::uint32_t> out(kDefaultColors.begin(), kDefaultColors.end());
    for (int i = 0; i < 12; ++i) {
        const pugi::xml_node c = scheme.child((std::string("a:") + kSlots[i]).c_str());
        // In pugixml a missing element or attribute yields an empty value, which parseHex rejects,
        // so absent slots, or a missing scheme, fall through without a null check.
        if (parseHex(c.child("a:srgbClr").attribute("val").value(), &out[i])) continue;
        const pugi::xml_node sys = c.child("a:sysClr");
        if (parseHex(sys.attribute("lastClr").value(), &out[i])) continue;
        // a system colour without its last value: the usual window colours
        const std::string_view name = sys.attribute("val").value();
        if (name == "windowText") out[i] = 0x000000;
        else if (name == "window") out[i] = 0xFFFFFF;
    }
    return out;
}

QByteArray defaultPart() {
    std::string o;
    o.reserve(4096);
    o += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"默认主题\">"
         "<a:themeElements><a:clrScheme name=\"默认\">";
    for (int i = 0; i < 12; ++i) {
        o += "<a:"; o += kSlots[i]; o += '>';
        // the first two follow the system's text and window colours, as other programs expect
        if (i < 2) {
            // The colour is written as lastClr, the attribute readColors tries for a system
            // colour, so these two slots read back to the same values.
            o += i == 0 ? "<a:sysClr val=\"windowText\" lastClr=\"" : "<a:sysClr val=\"window\" lastClr=\"";
        } else {
            o += "<a:srgbClr val=\"";
        }
        appendHex(o, kDefaultColors[std::size_t(i)]);
        o += "\"/></a:"; o += kSlots[i]; o += '>';
    }
    o += "</a:clrScheme><a:fontScheme name=\"默认\">";
    appendFont(o, "majorFont", "等线 Light");
    appendFont(o, "minorFont", "等线");
    o += "</a:fontScheme><a:fmtScheme name=\"默认\">";
    // each list needs three entries (subtle, moderate, intense); plain ones suffice
    const char* const solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    o += "<a:fillStyleLst>";
    o += solid;
    o += "<a:solidFill><a:schemeClr val=\"phClr\"><a:tint val=\"60000\"/></a:schemeClr></a:solidFill>";
    o += "<a:solidFill><a:schemeClr val=\"phClr\"><a:shade val=\"80000\"/></a:schemeClr></a:solidFill>";
    o += "</a:fillStyleLst><a:lnStyleLst>";
    // Line widths are in EMU, 12700 to a point: 0.5, 1 and 1.5 points.
    for (const char* w : {"6350", "12700", "19050"}) {
        o += "<a:ln w=\""; o += w; o += "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">";
        o += solid;
        o += "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>";
    }
    o += "</a:lnStyleLst><a:effectStyleLst>";
    for (int i = 0; i < 3; ++i) o += "<a:effectStyle><a:effectLst/></a:effectStyle>";
    o += "</a:effectStyleLst><a:bgFillStyleLst>";
    o += solid;
    o += "<a:solidFill><a:schemeClr val=\"phClr\"><a:tint val=\"95000\"/></a:schemeClr></a:solidFill>";
    o += "<a:solidFill><a:schemeClr val=\"phClr\"><a:shade val=\"90000\"/></a:schemeClr></a:solidFill>";
    o += "</a:bgFillStyleLst></a:fmtScheme></a:themeElements>"
         "<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
    // The size is in bytes, since the string holds UTF-8; the array makes its own copy before the
    // string goes.
    return QByteArray(o.data(), qsizetype(o.size()));
}

} // namespace sheet::theme
