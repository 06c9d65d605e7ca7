/*
 * Shows one invoice template as a card: a thumbnail of a sample invoice beside the texts that
 * describe the style. The host given at construction fixes the sizes, the hint and whether a
 * footer may appear; setTemplate then fills in everything that depends on the template. Names,
 * route labels and accents come from TemplateListModel, so the card and that model agree on them.
 * The background and outline are painted by hand beneath the child widgets.
 */
#include "design/views/CurrentStyleCard.h"

#include "design/BrandDesign.h"
#include "design/DesignSamples.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "design/views/TemplateManagementList.h"
#include "design/views/TemplateThumbnail.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace DesignWidgets;

namespace {

// The draft and metadata are fixed samples; the brand, the layout and the custom HTML follow the
// style. Without a style the custom HTML keeps its default value, and the sample helpers get the
// empty optional.
InvoiceRenderInputs thumbnailInputs(const InvoiceTemplate& invoiceTemplate)
{
    const std::optional<InvoiceStyle>& style = invoiceTemplate.style;
    InvoiceRenderInputs inputs;
    inputs.draft = DesignSamples::cardDraft();
    inputs.style = style;
    inputs.brand = DesignSamples::brandProfile(style);
    inputs.layout = DesignSamples::resolvedTemplate(style);
    if (style)
        inputs.customHTML = style->custom_template_html;
    inputs.currency = QStringLiteral("EUR");
    inputs.metadata = DesignSamples::previewMetadata();
    return inputs;
}

} // namespace

CurrentStyleCard::CurrentStyleCard(Host host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_thumbnail(new TemplateThumbnail(host == Host::hub ? QSize(175, 248) : QSize(159, 225)))
    , m_dot(new Dot(8, Theme::primary()))
    , m_route(caption(QString(), 9, 1.4))
    , m_name(plainLabel(QString(), host == Host::hub ? 18 : 17, QFont::Black, Theme::textPrimary, true))
    , m_footer(plainLabel(QString(), 11, QFont::Normal, Theme::textMuted, true))
{
    m_thumbnail->setAccessibleName(DesignTexts::placeholderCaption.toString());
    // The cap comes from the label's own font, so it must follow the label's creation: a line
    // spacing of 14 pixels gives 28, room for two lines.
    m_footer->setMaximumHeight(m_footer->fontMetrics().lineSpacing() * 2);
    m_footer->setVisible(false);

    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(8);
    labelRow->addWidget(m_dot);
    labelRow->addWidget(m_route);
    labelRow->addStretch(1);

    auto* details = new QVBoxLayout;
    details->setSpacing(host == Host::hub ? 8 : 6);
    details->addLayout(labelRow);
    details->addWidget(m_name);
    details->addWidget(m_footer);
    details->addStretch(1);
    details->addWidget(
        plainLabel((host == Host::hub ? DesignTexts::hubCardHint : DesignTexts::sheetCardHint).toString(), 11,
                   QFont::Normal, Theme::textFaint, true));

    const int inset = host == Host::hub ? 16 : 14;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(host == Host::hub ? 18 : 16);
    row->addWidget(m_thumbnail, 0, Qt::AlignTop);
    row->addLayout(details, 1);
    followAppearance(this);
}

void CurrentStyleCard::setTemplate(const InvoiceTemplate& invoiceTemplate)
{
    m_dot->setColor(accentOf(invoiceTemplate));
    m_route->setText(DesignTexts::currentStyle.toString() + routeText(invoiceTemplate));
    m_name->setText(displayName(invoiceTemplate));
    // A template without a style and a style without a footer both give an empty string, so one
    // test below hides the label for either.
    const QString footer =
        invoiceTemplate.style ? invoiceTemplate.style->footer.value_or(QString()) : QString();
    m_footer->setText(footer);
    // The text is set for both hosts, but only the hub shows it; on the sheet the label stays
    // hidden even with a footer.
    m_footer->setVisible(m_host == Host::hub && !footer.isEmpty());
    m_thumbnail->setInputs(thumbnailInputs(invoiceTemplate));
}

// The dot is the only place that keeps the accent; until setTemplate is called this is the primary
// colour from the constructor.
QColor CurrentStyleCard::accent() const
{
    return m_dot->color();
}

QString CurrentStyleCard::routeText(const InvoiceTemplate& invoiceTemplate)
{
    return TemplateListModel::routeLabel(invoiceTemplate);
}

QColor CurrentStyleCard::accentOf(const InvoiceTemplate& invoiceTemplate)
{
    const QColor accent = TemplateListModel::accent(invoiceTemplate);
    return accent.isValid() ? accent : Theme::primary();
}

QString CurrentStyleCard::displayName(const InvoiceTemplate& invoiceTemplate)
{
    return TemplateListModel::displayName(invoiceTemplate);
}

void CurrentStyleCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen one pixel wide runs half to each side of its path. With a width of 300 the path goes
    // from 0.5 to 299.5, so the line fills the first and last pixel columns and is not cut off at
    // the edge.
    const QPainterPath shape =
        Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
    // The fill goes first, since drawn later it would cover the inner half of the outline.
    painter.fillPath(shape, Theme::surface());
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawPath(shape);
}

#include "moc_CurrentStyleCard.cpp"
