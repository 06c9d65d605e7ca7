/*
 * Takes a PDF for the upload route by drop, click or key and reports it through two signals,
 * without opening the file. A drop runs through pickedPDF(), and pdfDropped() goes out with path
 * and name if the URL passes. Clicks and keys just emit pickRequested(), so the picking itself is
 * left to the receiver. A refusal appears when the host calls setRefusal().
 */
#include "design/views/PdfDropTarget.h"

#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "ui/ButtonStyles.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace DesignWidgets;
using namespace SymbolLiterals;

PdfDropTarget::PdfDropTarget(QWidget* parent)
    : QWidget(parent)
    , m_pick(new QPushButton(DesignTexts::pickPDF.toString()))
    , m_refusal(plainLabel(QString(), 11, QFont::DemiBold, Theme::danger, true))
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(DesignTexts::dropTitle.toString());
    setMinimumHeight(240);
    pointerCursor(this);
    PrimaryButtonStyle::apply(m_pick);
    m_pick->setAccessibleName(DesignTexts::pickPDF.toString());
    connect(m_pick, &QPushButton::clicked, this, &PdfDropTarget::pickRequested);

    QLabel* body = plainLabel(DesignTexts::dropBody.toString(), 11, QFont::Normal, Theme::textMuted, true);
    body->setAlignment(Qt::AlignHCenter);
    QLabel* title =
        plainLabel(DesignTexts::dropTitle.toString(), 13, QFont::DemiBold, Theme::textPrimary, true);
    title->setAlignment(Qt::AlignHCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new SymbolView("tray.and.arrow.down.fill"_sym, 36, Theme::primary), 0,
                      Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(body);
    column->addWidget(m_pick, 0, Qt::AlignHCenter);
    m_refusal->setAlignment(Qt::AlignHCenter);
    // Hidden explicitly, so that showing the parent does not reveal an empty label; setRefusal()
    // brings it out.
    m_refusal->hide();
    column->addWidget(m_refusal);
    column->addStretch(1);
    followAppearance(this);
}

std::optional<std::pair<QString, QString>> PdfDropTarget::pickedPDF(const QUrl& url)
{
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    // The suffix is what follows the last dot and the base name all that comes before it:
    // "scan.may.PDF" passes and is named "scan.may". A folder called "x.pdf" fails isFile().
    const QFileInfo info(url.toLocalFile());
    if (info.suffix().toLower() != u"pdf" || !info.isFile() || !info.isReadable())
        return std::nullopt;
    return std::pair(info.filePath(), info.completeBaseName());
}

void PdfDropTarget::setRefusal(const QString& refusal)
{
    m_refusal->setText(refusal);
    m_refusal->setVisible(!refusal.isEmpty());
}

void PdfDropTarget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set in by half a pixel on each side, the one-pixel pen, which straddles the outline, stays
    // inside the widget.
    const QPainterPath shape =
        Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
    painter.fillPath(shape, Theme::surfaceWarm());
    QPen dashes(hasFocus() ? Theme::primary() : Theme::divider(), 1);
    // Dash lengths count in pen widths, so at width 1 they are pixels.
    dashes.setDashPattern({6, 4});
    painter.setPen(dashes);
    painter.drawPath(shape);
}

void PdfDropTarget::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the area and released outside picks nothing.
    if (rect().contains(event->position().toPoint()))
        emit pickRequested();
}

void PdfDropTarget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit pickRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PdfDropTarget::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL lets the drag in; whether it is a usable PDF is settled at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void PdfDropTarget::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    if (const auto picked = pickedPDF(urls.first()))
        emit pdfDropped(picked->first, picked->second);
}

#include "moc_PdfDropTarget.cpp"
