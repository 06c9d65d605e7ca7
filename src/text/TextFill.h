#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <concepts>

// Filling values into texts. Every lookup gives its text as stored, with its
// placeholders; the caller fills them here after the lookup. A text keeps the
// placeholders it is written with: "{name}" (fill with braces()) or the
// printf style "%@", "%ld" (fill with printfStyle()); each table says which its
// texts use. Both helpers read the text once from left to right and never look
// into what they have put in, so a value that itself holds "%@" or "{n}" lands
// as it is.
namespace TextFill {

// One value for a printf-style text: a text for "%@", a whole number for "%d"
// and "%ld" (written in plain digits, as the format would).
class Argument
{
public:
    Argument(const QString& text) : m_text(text) {}

    template <std::integral Number>
    requires(!std::same_as<Number, bool>) Argument(Number number) : m_text(QString::number(number)) {}

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Fills a text written with "%@", "%d", "%i", "%ld", "%lld" (and their "i"
// forms) and "%%". Each conversion takes the next argument in order; "%%"
// gives "%". A conversion left without an argument stays as written, and any
// other "%" sequence is copied unchanged.
QString printfStyle(QStringView format, const QList<Argument>& arguments);

// Replaces the first "{name}" of each name in the map by its value. Names the
// text does not hold are ignored; a placeholder without a value stays as written.
QString braces(QStringView text, const QHash<QString, QString>& values);

} // namespace TextFill
