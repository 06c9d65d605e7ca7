#include "design/InvoiceBrandReader.h"

#include "design/InvoiceTextRules.h"
#include "design/PageColours.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>

using namespace Qt::Literals::StringLiterals;

QString BrandReadError::description() const
{
    switch (m_kind) {
    case Kind::templateLimit:
        return u"Je hebt het maximum van %1 templates bereikt. Verwijder er een via het overzicht voordat je "
               u"een "
               u"nieuwe genereert."_s.arg(BrandDesignRules::templateMaximum);
    case Kind::notPDF:
        return u"Dit bestand is geen PDF. Kies een PDF-factuur."_s;
    case Kind::locked:
        return u"Deze PDF is met een wachtwoord beveiligd. Kies een PDF zonder wachtwoord."_s;
    case Kind::damaged:
        return u"Deze PDF kan niet worden geopend. Het bestand is mogelijk beschadigd."_s;
    case Kind::noText:
        return u"In deze PDF staat geen leesbare tekst. Vul de bedrijfsgegevens zelf in."_s;
    }
    return {};
}

namespace InvoiceBrandReader {

Opened open(const QByteArray& bytes)
{
    if (!bytes.startsWith("%PDF"))
        return {nullptr, BrandReadError(BrandReadError::Kind::notPDF)};
    auto document = std::make_shared<QPdfDocument>();
    // The document reads its pages from the buffer for as long as it lives.
    auto* buffer = new QBuffer(document.get());
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer);
    if (document->status() != QPdfDocument::Status::Ready) {
        const bool locked = document->error() == QPdfDocument::Error::IncorrectPassword;
        return {nullptr,
                BrandReadError(locked ? BrandReadError::Kind::locked : BrandReadError::Kind::damaged)};
    }
    if (document->pageCount() < 1)
        return {nullptr, BrandReadError(BrandReadError::Kind::damaged)};
    return {document, std::nullopt};
}

QString allText(QPdfDocument& document)
{
    QStringList texts;
    for (int page = 0; page < document.pageCount(); ++page) {
        QString text = document.getAllText(page).text();
        // The PDF library ends its lines with CR LF; a line's own text keeps no CR.
        text.replace(u"\r\n"_s, u"\n"_s);
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts.join(u'\n');
}

InvoiceBrandReading read(const QByteArray& bytes, const BrandDesign& current,
                         const QList<InvoiceTemplate>& templates)
{
    InvoiceBrandReading reading;
    reading.design = current;
    if (BrandDesignRules::atTemplateLimit(templates)) {
        reading.problem = BrandReadError(BrandReadError::Kind::templateLimit);
        return reading;
    }
    Opened opened = open(bytes);
    if (!opened.document) {
        reading.problem = opened.problem;
        return reading;
    }
    QPdfDocument& document = *opened.document;
    reading.document = opened.document;
    reading.text = allText(document);

    BrandDesign& design = reading.design;
    InvoiceTextRules::fillIdentity(design, reading.text);
    if (const std::optional<QString> accent = PageColours::dominantAccent(document))
        design.accentHex = *accent;
    design.headerDark = PageColours::detectDarkHeader(document);
    design.layout = design.headerDark ? InvoiceLayout::signatureEditorial : InvoiceLayout::lightMinimalAccent;
    if (const std::optional<QString> paper = PageColours::dominantPaperColor(document))
        design.paperHex = *paper;
    if (const std::optional<QString> banner = PageColours::dominantBannerColor(document))
        design.bannerHex = *banner;
    if (const std::optional<QString> ink = PageColours::dominantInkColor(document))
        design.inkHex = *ink;

    if (reading.text.trimmed().isEmpty())
        reading.problem = BrandReadError(BrandReadError::Kind::noText);
    return reading;
}

} // namespace InvoiceBrandReader
