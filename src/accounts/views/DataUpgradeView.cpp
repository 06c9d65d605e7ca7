/*
 * Shows how far a data upgrade has come, in a window that paints its own ground. The constructor
 * stacks title, explanation, bar and status line between two stretches and starts in the unknown
 * state; setDone() then switches between a moving bar and a percentage. paintEvent() draws the
 * ground and the mark beneath the child widgets.
 */
#include "accounts/views/DataUpgradeView.h"

#include "accounts/views/SplashView.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/BrandMark.h"
#include "ui/Theme.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int upgradeMarkSize = 72;

QString upgradeText(const QString& key)
{
    return authScreenText(key, Loc::shared().lang());
}

QLabel* upgradeLabel(const QString& text, const QFont& font, int alpha, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text shows markup characters in a text as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, alpha));
    label->setPalette(palette);
    return label;
}

} // namespace

DataUpgradeView::DataUpgradeView(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(u"Vornelo"_s);
    setAccessibleName(upgradeText(u"upgradeTitle"_s));
    setMinimumSize(480, 360);
    auto* column = new QVBoxLayout(this);
    // The top margin keeps the texts clear of the mark that paintEvent() draws at 40: 40 + 72 + 24
    // = 136 leaves 24 below it. Both places must change together.
    column->setContentsMargins(40, 40 + upgradeMarkSize + 24, 40, 40);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(
        upgradeLabel(upgradeText(u"upgradeTitle"_s), Theme::systemFont(22, QFont::Black), 255, this));
    column->addWidget(upgradeLabel(upgradeText(u"upgradeBody"_s), Theme::systemFont(13), 209, this));
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(8);
    // White on the splash's colours.
    QPalette barColours = m_bar->palette();
    barColours.setColor(QPalette::Highlight, Qt::white);
    barColours.setColor(QPalette::Base, QColor(255, 255, 255, 60));
    barColours.setColor(QPalette::Window, QColor(255, 255, 255, 60));
    m_bar->setPalette(barColours);
    m_bar->setAccessibleName(upgradeText(u"upgradeTitle"_s));
    // A progress bar takes no focus by default; with this the keyboard can reach it.
    m_bar->setFocusPolicy(Qt::StrongFocus);
    column->addSpacing(8);
    column->addWidget(m_bar);
    m_done = upgradeLabel(QString(), Theme::systemFont(12, QFont::DemiBold), 209, this);
    column->addWidget(m_done);
    column->addStretch();
    // Writes to both m_bar and m_done, so it must come after they are created.
    setDone(std::nullopt);
}

void DataUpgradeView::setDone(std::optional<double> done)
{
    if (!done) {
        // A moving bar: the share is not known yet.
        m_bar->setRange(0, 0);
        m_done->setText(upgradeText(u"upgradeWaiting"_s));
        return;
    }
    // Clamped first, then rounded down, so that 0.999 shows as 99 and not as 100; 1.2 gives 100
    // and -0.1 gives 0.
    const int percent = int(std::floor(std::clamp(*done, 0.0, 1.0) * 100));
    // A real range ends the moving state that 0 to 0 stands for.
    m_bar->setRange(0, 100);
    m_bar->setValue(percent);
    m_done->setText(TextFill::braces(upgradeText(u"upgradeDone"_s), {{u"n"_s, QString::number(percent)}}));
}

void DataUpgradeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SplashView::paintGround(painter, rect());
    const QRectF mark((width() - upgradeMarkSize) / 2.0, 40, upgradeMarkSize, upgradeMarkSize);
    BrandMark::paint(painter, mark, false, Qt::white);
}

void DataUpgradeView::closeEvent(QCloseEvent* event)
{
    // This also runs when code calls close() on the visible window, so closed() follows then too.
    QWidget::closeEvent(event);
    emit closed();
}

#include "moc_DataUpgradeView.cpp"
