/*
 * Shows the chosen template's accent colour and name, and fills its menu afresh at each opening
 * from the store's present templates. Picking an entry goes to the composer state and leaves the
 * card as it is; the card shows the new choice when refresh() is next called. The swatch keeps no
 * colour of its own and asks the card at each paint.
 */
#include "composer/views/BrandCard.h"

#include "composer/ComposerBrand.h"
#include "composer/ComposerState.h"
#include "composer/views/ComposerWidgets.h"
#include "store/AppStore.h"
#include "ui/MenuText.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ComposerWidgets;

namespace {

// The brand colour in a rounded square.
class Swatch : public QWidget
{
public:
    // The card is still under construction when it makes its swatch, so the reference is only
    // stored here and first read when painting.
    explicit Swatch(const BrandCard& card) : m_card(card)
    {
        setFixedSize(32, 32);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::continuousRoundedRect(rect(), 8), m_card.swatchColour());
    }

private:
    const BrandCard& m_card;
};

} // namespace

BrandCard::BrandCard(ComposerState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_swatch(new Swatch(*this))
    , m_name(label(QString(), 13, QFont::Black, Theme::textPrimary))
    , m_change(linkButton(text("macChange")))
{
    QLabel* title = sectionLabel(text("macBrand"));
    QFont small = title->font();
    small.setPixelSize(9);
    title->setFont(small);
    m_change->setAccessibleName(text("macChange"));
    m_change->setMenu(new QMenu(this));
    connect(m_change->menu(), &QMenu::aboutToShow, this, &BrandCard::fillMenu);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(title);
    names->addWidget(m_name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_swatch);
    row->addLayout(names, 1);
    row->addWidget(m_change);
    refresh();
}

QColor BrandCard::swatchColour() const
{
    const std::optional<QString> accent = ComposerBrand::accentColour(m_state.selectedTemplate());
    return accent ? QColor(*accent) : Theme::primary();
}

void BrandCard::fillMenu()
{
    QMenu* menu = m_change->menu();
    // clear() deletes the menu's own actions from the last opening, so entries don't pile up.
    menu->clear();
    for (const InvoiceTemplate& invoiceTemplate : m_state.store().account().invoiceTemplates()) {
        // The action may fire long after this loop has ended, so it keeps a copy of the id and not
        // a reference to the template.
        const QString id = invoiceTemplate.id;
        menu->addAction(menuText(ComposerBrand::entryLabel(invoiceTemplate)), this,
                        [this, id] { m_state.chooseTemplate(id); });
    }
    menu->addSeparator();
    menu->addAction(text("macNewStyle"), this, &BrandCard::newStyleRequested);
}

void BrandCard::refresh()
{
    const InvoiceTemplate* chosen = m_state.selectedTemplate();
    m_name->setText(chosen ? ComposerBrand::entryLabel(*chosen) : text("macNoTemplate"));
    // Hiding the button also takes away the menu's new style entry while there is no template.
    m_change->setVisible(!m_state.store().account().invoiceTemplates().isEmpty());
    m_swatch->update();
}

#include "moc_BrandCard.cpp"
