#pragma once
// The workbook's style table: fonts, fills, borders, number formats and cell formats (xf).
// Entries read from a file are never changed; an edit that needs a new combination appends
// a new entry, so the original XML of every existing entry is written back as it was.

#include <QHash>
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace pugi { class xml_document; class xml_node; }

namespace sheet {

struct ColorSpec {
    enum Kind : std::uint8_t { None, Rgb, Theme, Indexed, Auto };
    Kind kind = None;
    std::uint32_t argb = 0;
    int theme = 0;
    int indexed = 0;
    double tint = 0;
    QString key() const;
    bool operator==(const ColorSpec& o) const { return key() == o.key(); }
    static ColorSpec rgb(std::uint32_t rgb) { ColorSpec c; c.kind = Rgb; c.argb = 0xFF000000u | rgb; return c; }
    // Automation colour indexes of a line: 1-56 a palette colour, -4105 automatic.
    static constexpr int kAutomaticIndex = -4105;
    int colorIndex() const { return kind == Indexed && indexed >= 8 && indexed < 64 ? indexed - 7 : kAutomaticIndex; }
    // The colour of an index (throws SheetError for another number), with the tint given.
    static ColorSpec ofIndex(int idx, double tint);
};

struct FontSpec {
    QString name = QStringLiteral("等线");
    double size = 11;
    bool bold = false, italic = false, strike = false;
    QString underline;            // "", "single", "double", ...
    ColorSpec color;
    int family = 0;
    int charset = -1;
    QString scheme;
    QString vertAlign;
    QString key() const;
};

struct FillSpec {
    QString pattern = QStringLiteral("none");
    ColorSpec fg, bg;
    bool gradient = false;        // gradients are kept as read, not modelled
    QString key() const;
};

struct BorderLine {
    QString style;                // "" = none, "thin", "medium", "dashed" ...
    ColorSpec color;
};

struct BorderSpec {
    // left, right, top, bottom, diagonal
    std::array<BorderLine, 5> sides;
    bool diagUp = false, diagDown = false;
    QString key() const;
};
enum BorderSide { kLeft = 0, kRight, kTop, kBottom, kDiagonal };

struct XfSpec {
    int numFmtId = 0, fontId = 0, fillId = 0, borderId = 0, xfId = 0;
    QString hAlign, vAlign;
    bool wrap = false, shrink = false;
    int indent = 0, rotation = 0;
    int readingOrder = 0;         // 0 context, 1 left to right, 2 right to left
    bool locked = true, hiddenFormula = false;
    bool quotePrefix = false;
    QString key() const;
};

class StyleTable {
public:
    StyleTable();
    ~StyleTable();
    StyleTable(const StyleTable&) = delete;
    StyleTable& operator=(const StyleTable&) = delete;

    // Reads the styles part `part` (throws SheetError with the message on malformed XML, or
    // when its lists hold more than maxRecords records in all: fonts, fills, borders, cell
    // formats, number formats, cell styles, differential formats and the like); an empty text
    // gives the default table of a new workbook. The part's lists are kept as the text they are
    // and their records only as the specs below, so that a record costs its spec and its text,
    // never a DOM, and the look-ups of additions are made with the first addition.
    void load(const QByteArray& xml, const QString& part, long long maxRecords);
    // The part as it must be written; unchanged text when nothing was added.
    QByteArray save();
    bool modified() const { return modified_; }

    const XfSpec& xf(std::uint32_t i) const;
    const FontSpec& font(int i) const;
    const FillSpec& fill(int i) const;
    const BorderSpec& border(int i) const;
    QString numFmtCode(int id) const;
    std::size_t xfCount() const { return xfs_.size(); }

    int addFont(const FontSpec& f);
    int addFill(const FillSpec& f);
    int addBorder(const BorderSpec& b);
    int addNumFmt(const QString& code);
    std::uint32_t addXf(const XfSpec& x);
    // This table's index for style `xf` of another workbook's table, adding the font, fill,
    // border, number format and cell format it lacks; `memo` holds the answers of one copy.
    // The default style 0 stays 0.
    std::uint32_t importXf(const StyleTable& from, std::uint32_t xf, QHash<std::uint32_t, std::uint32_t>& memo);
    // The cell-style index (cellStyleXfs) of a built-in style such as "Comma", added if missing.
    int namedStyle(const QString& name);
    const XfSpec& styleXf(int i) const;
    // A differential format with a solid fill, for conditional formats; returns its index.
    int addDxfFill(std::uint32_t rgb);
    // The same with a theme colour and tint (pattern colour automatic).
    int addDxfThemeFill(int themeColor, double tint);
    // The fill colour of differential format `id` as RGB, theme and tint resolved; false
    // when it has no fill colour.
    bool dxfFillRgb(int id, std::uint32_t* rgb) const;

    bool isDateStyle(std::uint32_t xf) const;
    bool isTextStyle(std::uint32_t xf) const;

    // Theme colours for resolving theme references to RGB (dk1, lt1, dk2, lt2, accent1-6,
    // hlink, folHlink), read from the theme part; without them the default palette applies.
    void setThemeColors(const std::vector<std::uint32_t>& rgb) { theme_ = rgb; }
    std::uint32_t resolveRgb(const ColorSpec& c, std::uint32_t fallback) const;

private:
    void buildDefault();
    // The look-ups of add*, made when the first record is added rather than for every record read.
    void index();
    // The part's root and lists, each list's content standing in as one placeholder element.
    std::unique_ptr<pugi::xml_document> doc_;
    QByteArray original_;
    QByteArray text_;                                   // the part as read, decoded
    std::vector<std::pair<qsizetype, qsizetype>> kept_;   // each placeholder's content in text_
    QByteArray keptName_;                               // the placeholders' element, none of text_
    bool indexed_ = false;
    std::vector<FontSpec> fonts_;
    std::vector<FillSpec> fills_;
    std::vector<BorderSpec> borders_;
    std::vector<XfSpec> xfs_;
    std::vector<XfSpec> styleXfs_;
    QHash<int, QString> numFmts_;
    std::size_t origFonts_ = 0, origFills_ = 0, origBorders_ = 0, origXfs_ = 0, origStyleXfs_ = 0;
    std::size_t origNumFmts_ = 0, origCellStyles_ = 0;
    struct CellStyle { QString name; int xfId = 0; int builtinId = -1; };
    std::vector<CellStyle> cellStyles_;                 // as read
    std::vector<ColorSpec> dxfFills_;                   // the fill colour of each differential format
    std::vector<int> newNumFmts_;
    QHash<QString, int> fontIdx_, fillIdx_, borderIdx_;
    QHash<QString, std::uint32_t> xfIdx_;
    QHash<QString, int> numFmtIdx_;
    std::vector<std::int8_t> dateCache_;   // per xf: -1 unknown, 0/1
    std::vector<std::uint32_t> theme_;
    bool modified_ = false;
    struct NewCellStyle { QString name; int xfId; int builtinId; };
    std::vector<NewCellStyle> newCellStyles_;
};

// Excel colour values: Color is R + G*256 + B*65536; ColorIndex uses the 56-colour palette.
std::uint32_t bgrToRgb(std::int64_t bgr);
// The automation's ThemeColor (1-12, xlThemeColorDark1 first) and the theme index of a file's
// colour are one numbering shifted by one: ThemeColor 1 is theme 0, which spreadsheets show in
// the light slot (white "Background 1"), and 2 is theme 1, the dark text. No theme: 0 / -1.
int xlThemeToFileTheme(int xlThemeColor);
int fileThemeToXlTheme(int fileTheme);
std::int64_t rgbToBgr(std::uint32_t rgb);
std::uint32_t paletteRgb(int colorIndex);      // 1..56
int nearestColorIndex(std::uint32_t rgb);
std::uint32_t applyTint(std::uint32_t rgb, double tint);

} // namespace sheet
