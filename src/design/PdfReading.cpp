#include "design/PdfReading.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>

using namespace Qt::StringLiterals;

namespace {

const QList<std::pair<PdfProblem, QString>>& problemNames()
{
    static const QList<std::pair<PdfProblem, QString>> names{
        {PdfProblem::tooLarge, u"tooLarge"_s},     {PdfProblem::notPDF, u"notPDF"_s},
        {PdfProblem::locked, u"locked"_s},         {PdfProblem::damaged, u"damaged"_s},
        {PdfProblem::unreadable, u"unreadable"_s}, {PdfProblem::cancelled, u"cancelled"_s},
    };
    return names;
}

void putColour(QJsonObject& object, const QString& key, const std::optional<QString>& colour)
{
    if (colour)
        object.insert(key, *colour);
}

// A colour as the measurements write it, "#RRGGBB"; anything else is none.
std::optional<QString> colourOf(const QJsonObject& object, const QString& key)
{
    const QString text = object.value(key).toString();
    if (text.size() != 7 || !text.startsWith(u'#'))
        return std::nullopt;
    for (const QChar character : QStringView(text).sliced(1)) {
        if (!std::isxdigit(character.toLatin1()))
            return std::nullopt;
    }
    return text;
}

} // namespace

namespace PdfReadingWire {

QByteArray encode(const PdfReading& reading)
{
    QJsonObject object{
        {u"text"_s, reading.text},
        {u"pages"_s, reading.pageCount},
        {u"headerDark"_s, reading.headerDark},
        {u"png"_s, QString::fromLatin1(reading.firstPagePng.toBase64())},
    };
    putColour(object, u"accent"_s, reading.accentHex);
    putColour(object, u"paper"_s, reading.paperHex);
    putColour(object, u"banner"_s, reading.bannerHex);
    putColour(object, u"ink"_s, reading.inkHex);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray encode(PdfProblem problem)
{
    for (const auto& [known, name] : problemNames()) {
        if (known == problem)
            return QJsonDocument(QJsonObject{{u"problem"_s, name}}).toJson(QJsonDocument::Compact);
    }
    return {};
}

Decoded decode(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return {std::nullopt, PdfProblem::unreadable};
    const QJsonObject object = document.object();
    if (object.contains(u"problem"_s)) {
        const QString name = object.value(u"problem"_s).toString();
        for (const auto& [known, knownName] : problemNames()) {
            if (knownName == name)
                return {std::nullopt, known};
        }
        return {std::nullopt, PdfProblem::unreadable};
    }
    if (!object.value(u"text"_s).isString() || !object.value(u"pages"_s).isDouble() ||
        !object.value(u"headerDark"_s).isBool() || !object.value(u"png"_s).isString())
        return {std::nullopt, PdfProblem::unreadable};
    PdfReading reading;
    reading.text = object.value(u"text"_s).toString().left(PdfReading::textBudget);
    reading.pageCount = object.value(u"pages"_s).toInt();
    reading.headerDark = object.value(u"headerDark"_s).toBool();
    const auto png = QByteArray::fromBase64Encoding(object.value(u"png"_s).toString().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!png)
        return {std::nullopt, PdfProblem::unreadable};
    reading.firstPagePng = *png;
    reading.accentHex = colourOf(object, u"accent"_s);
    reading.paperHex = colourOf(object, u"paper"_s);
    reading.bannerHex = colourOf(object, u"banner"_s);
    reading.inkHex = colourOf(object, u"ink"_s);
    return {reading, std::nullopt};
}

} // namespace PdfReadingWire
