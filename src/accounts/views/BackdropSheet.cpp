/*
 * Builds the frame of a dialog, a header above a scrolling column, and leaves the column for the
 * caller to fill. backdropSheet() sets up the dialog and passes its content widget to
 * backdropScrollBody(), which also works alone.
 */
#include "accounts/views/BackdropSheet.h"

#include "accounts/views/AuthBackdrop.h"
#include "ui/SheetChrome.h"
#include "ui/SheetReturnKey.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QScrollArea* backdropScrollBody(QWidget* content)
{
    QScrollArea* body = SheetChrome::scrollBody(content);
    AuthBackdrop::install(content);
    followAppearance(content, [content] {
        QPalette ground = content->palette();
        ground.setColor(QPalette::Window, Theme::surfaceWarm());
        // The copied palette keeps its other roles; auto-fill then makes the widget paint the
        // Window colour as its ground.
        content->setPalette(ground);
        content->setAutoFillBackground(true);
    });
    return body;
}

QVBoxLayout* backdropSheet(QDialog* sheet, QSize size, SymbolName symbol, const QString& title,
                           QWidget* headerExtra)
{
    sheet->setFixedSize(size);
    SheetReturnKey::install(sheet);
    sheet->setWindowTitle(title);
    sheet->setAccessibleName(title);
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPushButton* close = nullptr;
    QWidget* header = SheetChrome::header(symbol, title, {}, &close);
    if (headerExtra) {
        // The cast is unchecked, so the header's layout must be a box layout. Inserting at the
        // Close button's index puts the extra widget just before it.
        auto* row = static_cast<QBoxLayout*>(header->layout());
        row->insertWidget(row->indexOf(close), headerExtra);
    }
    QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
    outer->addWidget(header);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(13);
    outer->addWidget(backdropScrollBody(content), 1);
    return column;
}
