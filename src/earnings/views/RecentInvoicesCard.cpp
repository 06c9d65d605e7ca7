/*
 * Shows a short list of invoices and turns a click or key on one of them into a change in the
 * store. setInvoices() builds the rows; a row only emits menuRequested(), and the card answers in
 * showMenu() with the entries that RecentInvoices::menu() gives for the invoice's status. A status
 * change goes straight to the store, while voiding first passes through confirmVoid(), which holds
 * the invoice in m_voidCandidate until its dialog finishes. Menu and dialog both open without
 * blocking, so their handlers carry their own copies of what they need.
 */
#include "earnings/views/RecentInvoicesCard.h"

#include "accounts/AuthStore.h"
#include "earnings/RecentInvoices.h"
#include "store/AppStore.h"
#include "text/FeatureTexts.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFont pillFont()
{
    QFont font = Theme::systemFont(8, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

QLabel* recentInvoicesCardText(const QString& content, const QFont& font, const ThemeColor& color)
{
    auto* label = new QLabel(content);
    applyTextStyle(label, font, color);
    return label;
}

QFont monospaced(qreal size, QFont::Weight weight)
{
    QFont font = Theme::systemFont(size, weight);
    // The family is replaced below while size and weight stay as the theme made them; the hint
    // steers the choice of font where no family of that name is found.
    font.setStyleHint(QFont::Monospace);
    font.setFamilies({QStringLiteral("monospace")});
    return font;
}

} // namespace

InvoiceStatusPill::InvoiceStatusPill(InvoiceStatus status, QWidget* parent)
    : QWidget(parent), m_status(status), m_label(RecentInvoices::statusLabel(status))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_label);
    followAppearance(this);
}

QSize InvoiceStatusPill::sizeHint() const
{
    // Measured in the same font that paintEvent() draws with, or the label would not fit its
    // capsule. The extra 12 and 4 leave 6 at either side and 2 above and below.
    const QFontMetricsF metrics(pillFont());
    return QSizeF(metrics.horizontalAdvance(m_label) + 12, metrics.height() + 4).toSize();
}

void InvoiceStatusPill::paintEvent(QPaintEvent*)
{
    QColor ground;
    QColor ink;
    // A new status needs its own case here, because without one both colours stay invalid.
    switch (m_status) {
    case InvoiceStatus::draft:
        ground = Theme::surfaceRecessed();
        ink = Theme::textMuted();
        break;
    case InvoiceStatus::sent:
        ground = Theme::primary.withOpacity(0.18);
        ink = Theme::primaryDeep();
        break;
    case InvoiceStatus::paid:
        ground = Theme::successSoft();
        ink = Theme::success();
        break;
    case InvoiceStatus::voided:
        ground = Theme::dangerSoft();
        ink = Theme::danger();
        break;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = rect();
    // A radius of half the height makes both ends full half circles, whatever height the font
    // gives.
    painter.fillPath(Painting::continuousRoundedRect(capsule, capsule.height() / 2), ground);
    painter.setPen(ink);
    painter.setFont(pillFont());
    painter.drawText(capsule, Qt::AlignCenter, m_label);
}

InvoiceRow::InvoiceRow(const Invoice& invoice, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_invoice(invoice)
{
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(
        recentInvoicesCardText(invoice.number, monospaced(12, QFont::Black), Theme::textPrimary));
    heading->addWidget(new InvoiceStatusPill(invoice.status));
    heading->addStretch(1);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addLayout(heading);
    if (!subtitle.isEmpty()) {
        QLabel* under = recentInvoicesCardText(subtitle, Theme::systemFont(11), Theme::textMuted);
        // The text's own width no longer counts in the layout, so a long subtitle is cut off
        // instead of forcing the row and the card wider.
        under->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        left->addWidget(under);
    }

    const QString total = formatMoney(invoice.total, invoice.currency);
    auto* right = new QVBoxLayout;
    right->setSpacing(1);
    right->addWidget(recentInvoicesCardText(total, monospaced(12, QFont::Bold), Theme::textPrimary), 0,
                     Qt::AlignRight);
    right->addWidget(recentInvoicesCardText(invoice.issued_at, Theme::systemFont(10), Theme::textFaint), 0,
                     Qt::AlignRight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    row->addLayout(left, 1);
    row->addLayout(right);

    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(invoice.number);
    QStringList described{RecentInvoices::statusLabel(invoice.status), total, invoice.issued_at};
    // The subtitle goes in after the status, so the description reads status, subtitle, total,
    // date; an empty one would leave a stray comma.
    if (!subtitle.isEmpty())
        described.insert(1, subtitle);
    setAccessibleDescription(described.join(QStringLiteral(", ")));
    followAppearance(this);
}

void InvoiceRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasFocus();
    const qreal pen = focused ? 1.5 : 1;
    // A pen straddles the path it draws, so the shape moves in by half the pen's width, 0.75 for
    // the focused 1.5, and the outline is not clipped at the widget's edge.
    const QPainterPath shape =
        Painting::continuousRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 8);
    painter.fillPath(shape, Theme::surface());
    painter.setPen(QPen(focused ? Theme::primary() : Theme::divider(), pen));
    painter.drawPath(shape);
}

void InvoiceRow::contextMenuEvent(QContextMenuEvent* event)
{
    emit menuRequested(m_invoice, event->globalPos());
}

void InvoiceRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // A key press has no pointer position, so the menu opens at the middle of the row. Other
        // keys go on to the base class below.
        emit menuRequested(m_invoice, mapToGlobal(rect().center()));
        return;
    }
    QWidget::keyPressEvent(event);
}

RecentInvoicesCard::RecentInvoicesCard(AppStore& store, AuthStore& auth, std::function<void()> onOpenArchive,
                                       QWidget* parent)
    : Card(nullptr, false, parent)
    , m_store(store)
    , m_auth(auth)
    , m_onOpenArchive(std::move(onOpenArchive))
    , m_rows(new QVBoxLayout)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(recentInvoicesCardText(QStringLiteral("RECENTE FACTUREN"),
                                             Theme::systemFont(11, QFont::DemiBold), Theme::textMuted));
    header->addStretch(1);
    // Tests the member and not the parameter, which has been moved from by now. Calling an empty
    // std::function throws, so the button exists only when there is something to call.
    if (m_onOpenArchive) {
        auto* all = new QPushButton(QStringLiteral("Bekijk alle"));
        all->setFlat(true);
        all->setFont(Theme::systemFont(11, QFont::DemiBold));
        pointerCursor(all);
        // The colour is written into the style sheet as plain text, so a change of theme reaches
        // it only by building the sheet again.
        followAppearance(all, [all] {
            all->setStyleSheet(
                QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }"
                               "QPushButton:focus { text-decoration: underline; }")
                    .arg(Theme::primaryDeep().name()));
        });
        connect(all, &QPushButton::clicked, this, [this] { m_onOpenArchive(); });
        header->addWidget(all);
    }
    column->addLayout(header);
    m_rows->setSpacing(8);
    column->addLayout(m_rows);
    setContent(content);
    setAccessibleName(QStringLiteral("RECENTE FACTUREN"));
}

void RecentInvoicesCard::setInvoices(const QList<Invoice>& invoices, const QList<Project>& projects)
{
    // The subtitles are part of the comparison below, so a change in the projects that alters a
    // subtitle rebuilds the rows even when the invoices are the same.
    QList<std::pair<Invoice, QString>> shown;
    for (const Invoice& invoice : RecentInvoices::shown(invoices))
        shown.append({invoice, RecentInvoices::subtitle(invoice, projects)});
    // Rows that would look the same stay, and so does the keyboard focus on them.
    if (shown == m_shown)
        return;
    m_shown = shown;
    // takeAt() hands over the layout item but not its widget, so both are deleted here, the widget
    // first because it is reached through the item.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& [invoice, subtitle] : std::as_const(m_shown)) {
        auto* row = new InvoiceRow(invoice, subtitle);
        connect(row, &InvoiceRow::menuRequested, this, &RecentInvoicesCard::showMenu);
        m_rows->addWidget(row);
    }
}

void RecentInvoicesCard::showMenu(const Invoice& invoice, const QPoint& globalPosition)
{
    const QList<RecentInvoices::MenuItem> items = RecentInvoices::menu(
        invoice.status, bool(m_onOpenArchive), Loc::shared().t(QStringLiteral("inv.void.action")));
    if (items.isEmpty())
        return;
    // The card is the parent, not the row that asked, so the menu outlives a rebuild of the rows
    // while it is open. It deletes itself on closing.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(invoice.number);
    for (const auto& item : items) {
        using Kind = RecentInvoices::MenuItem::Kind;
        switch (item.kind) {
        case Kind::divider:
            menu->addSeparator();
            break;
        case Kind::status:
            // The invoice is captured by value: the reference points into a row, and setInvoices()
            // may delete that row before an entry is chosen. Status entries must carry a target,
            // as it is read here without a test.
            menu->addAction(item.title, this, [this, invoice, target = *item.target] {
                m_store.invoices().updateInvoiceStatus(invoice, target, m_auth);
            });
            break;
        case Kind::open:
            // Calls the callback untested and relies on menu() to offer this entry only when its
            // second argument, computed above from the same callback, is true.
            menu->addAction(item.title, this, [this] { m_onOpenArchive(); });
            break;
        case Kind::voidInvoice:
            menu->addAction(item.title, this, [this, invoice] { confirmVoid(invoice); });
            break;
        }
    }
    menu->popup(globalPosition);
}

void RecentInvoicesCard::confirmVoid(const Invoice& invoice)
{
    // One confirmation at a time: a second request is ignored until the open dialog has finished
    // and cleared the candidate.
    if (m_voidCandidate)
        return;
    m_voidCandidate = invoice;
    const QString lang = Loc::shared().lang();
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(invoiceArchiveText(QStringLiteral("voidTitle"), lang));
    box->setText(invoiceArchiveText(QStringLiteral("voidTitle"), lang));
    box->setInformativeText(invoiceArchiveText(QStringLiteral("voidMessage"), lang));
    QPushButton* cancel =
        box->addButton(Loc::shared().t(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
    QPushButton* confirm =
        box->addButton(invoiceArchiveText(QStringLiteral("voidAction"), lang), QMessageBox::DestructiveRole);
    // Return and Escape both land on cancel, so voiding takes a deliberate choice of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, confirm] {
        // Emptied before the store is called and whatever button was pressed, so a cancelled
        // dialog does not block the next request.
        const std::optional<Invoice> candidate = std::exchange(m_voidCandidate, std::nullopt);
        if (candidate && box->clickedButton() == confirm)
            m_store.invoices().voidInvoice(*candidate, m_auth);
    });
    box->open();
}

#include "moc_RecentInvoicesCard.cpp"
