/*
 * Shows an available update as a card with buttons to install or download it, and swaps the
 * buttons for a progress block while an installation runs. The constructor builds the fixed
 * widgets without texts; follow() then derives texts and visibility from the updater's state. It
 * runs once at the start and again on each changed() or language change, so it must give the right
 * result from any earlier state.
 */
#include "updater/views/UpdateNotice.h"

#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/ButtonStyles.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"
#include "updater/UpdateSettings.h"
#include "updater/Updater.h"
#include "updater/views/UpdateProgressBlock.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

UpdateNotice::UpdateNotice(Updater& updater, QWidget* parent) : QWidget(parent), m_updater(&updater)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolView("arrow.down.circle.fill"_sym, 15, Theme::primary), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = SheetChrome::text({}, Theme::systemFont(12, QFont::Black), Theme::textPrimary, true);
    m_body = SheetChrome::text({}, Theme::systemFont(11), Theme::textMuted, true);
    texts->addWidget(m_title);
    texts->addWidget(m_body);
    header->addLayout(texts, 1);
    column->addLayout(header);

    m_buttons = new QWidget;
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    m_install = new QPushButton;
    PrimaryButtonStyle::apply(m_install);
    m_download = new QPushButton;
    GhostButtonStyle::apply(m_download);
    buttons->addWidget(m_install);
    buttons->addWidget(m_download);
    buttons->addStretch(1);
    column->addWidget(m_buttons);
    connect(m_install, &QPushButton::clicked, this, [this] {
        if (m_updater)
            m_updater->installUpdate();
    });
    connect(m_download, &QPushButton::clicked, this, [this] {
        if (!m_updater || !m_updater->available())
            return;
        // The browser is given only an address the updater would fetch from itself.
        const QUrl url(m_updater->available()->url, QUrl::StrictMode);
        if (UpdateSettings::isTrustedSource(url))
            QDesktopServices::openUrl(url);
    });

    m_error = SheetChrome::text({}, Theme::systemFont(10), Theme::danger, true);
    m_error->setAccessibleName(u"Update error"_s);
    column->addWidget(m_error);

    followAppearance(this);
    connect(&updater, &Updater::changed, this, &UpdateNotice::follow);
    connect(&Loc::shared(), &Loc::langChanged, this, &UpdateNotice::follow);
    // Neither signal has fired yet, so this first call supplies the texts and hides the notice
    // when there is no update.
    follow();
}

void UpdateNotice::follow()
{
    const std::optional<UpdateManifest> available = m_updater ? m_updater->available() : std::nullopt;
    setVisible(available.has_value());
    if (!available) {
        if (m_progress) {
            // Hidden at once but deleted later, because follow() runs inside a signal that may
            // still be on its way to the block. Clearing the pointer lets the next installation
            // create a new one.
            m_progress->hide();
            m_progress->deleteLater();
            m_progress = nullptr;
        }
        return;
    }
    const QString lang = Loc::shared().lang();
    m_title->setText(
        TextFill::braces(authScreenText(u"updateAvailable"_s, lang), {{u"version"_s, available->version}}));
    m_body->setText(authScreenText(u"updateBody"_s, lang));
    m_install->setText(authScreenText(u"updateInstall"_s, lang));
    m_download->setText(authScreenText(u"updateDownload"_s, lang));

    const bool installing = m_updater->installing();
    // With the buttons gone, a second installation can't be started from this notice; they return
    // once fail() has ended the first.
    m_buttons->setVisible(!installing);
    // The block is created once per installation, not on every changed(). Index 1 puts it between
    // the header at 0 and the hidden buttons, and the layout makes it a child of this widget.
    if (installing && !m_progress) {
        m_progress = new UpdateProgressBlock(*m_updater, available->version);
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_progress);
    } else if (!installing && m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    m_error->setText(m_updater->installError().value_or(QString()));
    // The error line is hidden when there is none, so that it takes up no room in the column.
    m_error->setVisible(m_updater->installError().has_value());
}

void UpdateNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the 1-wide border on the outermost pixels: at the left edge it
    // covers 0 to 1, where without the inset half of it would be cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, Theme::surface());
    painter.setPen(QPen(Theme::primary.withOpacity(0.35), 1));
    painter.drawPath(shape);
}

#include "moc_UpdateNotice.cpp"
