/*
 * Recognises rows of a staged table that hold no account or voucher line by their text alone:
 * blanks are removed first, then the text is tested as a sum caption, a page line or a code.
 */
#include "import/totalrows.h"

#include <QRegularExpression>

namespace import {

bool isTotalCaption(QString text) {
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x3000));
    for (const char16_t* word : {u"合计", u"小计", u"总计"})
        if (text.contains(QStringView(word))) return true;
    const qsizetype at = text.indexOf(QStringView(u"累计"));
    if (at < 0) return false;
    // a period (本年, 本月, 本期, 本季) or nothing before 累计, and nothing after it but a note
    const QStringView before = QStringView(text).left(at), after = QStringView(text).mid(at + 2);
    // 本年累计 has two characters before 累计 and passes; 累计折旧 passes here with nothing before it, but
    // fails below on 折.
    const bool period = before.isEmpty() || (before.size() == 2 && before.startsWith(QChar(u'本')));
    return period && (after.isEmpty() || QStringView(u"：:（(").contains(after.front()));
}

bool isPageLine(QString text) {
    static const QRegularExpression page(QStringLiteral("^(第\\d+页)?(共\\d+页)?(第\\d+页)?$"));
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x3000));
    text.remove(QLatin1Char(','));
    text.remove(QChar(u'，'));
    // Every group of the pattern is optional, so an empty text would match too.
    return !text.isEmpty() && page.match(text).hasMatch();
}

bool holdsDigit(const QString& code) {
    for (const QChar ch : code)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) return true;
    return false;
}

} // namespace import
