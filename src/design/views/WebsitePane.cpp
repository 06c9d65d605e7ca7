#include "design/views/WebsitePane.h"

#include "ai/AIConsentStore.h"
#include "ai/views/AIOffNotice.h"
#include "design/views/DesignProgressView.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace DesignWidgets;
using namespace SymbolLiterals;

namespace {

class SurfaceColumn : public QWidget
{
public:
    SurfaceColumn() { followAppearance(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::surface());
        painter.fillRect(QRect(width() - 1, 0, 1, height()), Theme::divider());
    }
};

QWidget* emptyPreview()
{
    auto* empty = new QWidget;
    QLabel* note = plainLabel(DesignTexts::websiteEmpty.toString(), 12, QFont::Normal, Theme::textFaint, true);
    note->setAlignment(Qt::AlignHCenter);
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    column->addWidget(new SymbolView("link"_sym, 30, Theme::textFaint), 0, Qt::AlignHCenter);
    column->addWidget(note);
    column->addStretch(1);
    return empty;
}

} // namespace

WebsitePane::WebsitePane(AppStore& store, AuthStore& auth, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_onDone(std::move(onDone))
    , m_aiOff(new AIOffNotice(false, {}))
    , m_domain(new QLineEdit)
    , m_scan(new QPushButton(DesignTexts::scan.toString()))
    , m_scanSpinner(new BusySpinner(12))
    , m_errorBox(plainLabel(QString(), 11, QFont::Normal, Theme::danger, true))
    , m_formScroll(new QScrollArea)
    , m_previewArea(new QStackedWidget)
    , m_empty(emptyPreview())
    , m_progress(new DesignProgressView(BrandDesignRules::Route::websiteScan))
{
    m_domain->setPlaceholderText(DesignTexts::domainPlaceholder.toString());
    m_domain->setAccessibleName(DesignTexts::domainName.toString());
    m_domain->setFont(Theme::systemFont(13));
    QELTextFieldStyle::apply(m_domain);
    PrimaryButtonStyle::apply(m_scan);
    m_scan->setAccessibleName(DesignTexts::scan.toString());
    followAppearance(m_scan, [this] { m_scan->setIcon(Symbols::icon("wand.and.rays"_sym, Qt::white)); });
    connect(m_domain, &QLineEdit::textChanged, this, &WebsitePane::refresh);
    connect(m_scan, &QPushButton::clicked, this, [this] { fetchAndExtract(); });

    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(m_domain, 1);
    inputRow->addWidget(m_scanSpinner);
    inputRow->addWidget(m_scan);
    m_scanSpinner->hide();

    m_errorBox->setContentsMargins(8, 8, 8, 8);
    m_errorBox->setAutoFillBackground(true);
    followAppearance(m_errorBox, [this] {
        m_errorBox->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
                                      .arg(Theme::dangerSoft().name()));
    });

    m_formScroll->setWidgetResizable(true);
    m_formScroll->setFrameShape(QFrame::NoFrame);
    m_formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QLabel* explanation = plainLabel(DesignTexts::websiteExplanation.toString(), 12, QFont::Normal, Theme::textMuted, true);
    auto* left = new SurfaceColumn;
    left->setFixedWidth(380);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(18, 18, 18, 18);
    leftColumn->setSpacing(12);
    leftColumn->addWidget(caption(DesignTexts::websiteHeading.toString(), 10, 1.2));
    leftColumn->addWidget(explanation);
    leftColumn->addWidget(m_aiOff);
    leftColumn->addLayout(inputRow);
    leftColumn->addWidget(m_errorBox);
    leftColumn->addWidget(m_formScroll, 1);
    leftColumn->addStretch(0);

    m_previewArea->addWidget(m_empty);
    m_previewArea->addWidget(m_progress);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(12, 12, 12, 12);
    right->setSpacing(6);
    right->addWidget(caption(DesignTexts::previewHeading.toString(), 10, 1.2));
    right->addWidget(m_previewArea, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(left);
    row->addLayout(right, 1);
    setFocusProxy(m_domain);

    connect(&AIConsentStore::shared(), &AIConsentStore::stateChanged, this, &WebsitePane::refresh);
    refresh();
}

QWidget* WebsitePane::shownPreview() const
{
    return m_previewArea->currentWidget();
}

QCoro::Task<> WebsitePane::fetchAndExtract()
{
    co_return;
}

void WebsitePane::refresh()
{
    const bool declined = AIConsentStore::shared().state() == AIConsentState::declined;
    m_aiOff->setVisible(declined && !m_fetching);
    m_scan->setEnabled(!m_fetching && !m_domain->text().trimmed().isEmpty());
    m_scanSpinner->setVisible(m_fetching);
    m_errorBox->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
    m_formScroll->setVisible(!m_rawHTML.isEmpty());
    if (m_fetching || m_generatingVision)
        m_previewArea->setCurrentWidget(m_progress);
    else
        m_previewArea->setCurrentWidget(m_empty);
    emit stateChanged();
}
