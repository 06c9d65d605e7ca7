/*
 * Names a language that has no speech model and offers another behind one button. `setLocaleId`
 * fills the texts and works out the offer; a click then emits that offer through `languageChosen`.
 * The card switches no language itself, so whoever receives the signal has to.
 */
#include "brief/views/SpeechModelCard.h"

#include "brief/views/CaptureWidgets.h"
#include "meetings/SpeechRecognizer.h"
#include "text/Loc.h"
#include "text/RecorderTexts.h"
#include "text/TextFill.h"
#include "ui/ButtonStyles.h"
#include "ui/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;
using namespace Qt::StringLiterals;

namespace {

QString filled(const QString& key, const QString& localeId)
{
    return TextFill::braces(recorderText(key, Loc::currentCode()),
                            {{u"language"_s, SpeechRecognizer::label(localeId)}});
}

} // namespace

SpeechModelCard::SpeechModelCard(QWidget* parent)
    : Card(nullptr, true, parent)
    , m_title(
          CaptureWidgets::plainLabel(QString(), Theme::systemFont(13, QFont::DemiBold), Theme::danger, true))
    , m_message(CaptureWidgets::plainLabel(QString(), Theme::systemFont(12), Theme::textMuted, true))
    , m_use(new QPushButton)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolView("waveform"_sym, 15, Theme::danger), 0, Qt::AlignTop);
    header->addWidget(m_title, 1);
    column->addLayout(header);
    column->addWidget(m_message);
    PrimaryButtonStyle::apply(m_use);
    // Reads `m_offered` at the click, so this one connection serves each later offer.
    connect(m_use, &QPushButton::clicked, this, [this] { emit languageChosen(m_offered); });
    column->addWidget(m_use, 0, Qt::AlignLeft);
    setContent(content);
    setAccessibleName(u"Speech model"_s);
}

void SpeechModelCard::setLocaleId(const QString& localeId)
{
    // The title test lets the first call through even for an empty id, which would equal the
    // initial `m_localeId`.
    if (localeId == m_localeId && !m_title->text().isEmpty())
        return;
    m_localeId = localeId;
    m_title->setText(filled(u"noModelTitle"_s, localeId));
    m_message->setText(filled(u"noModelMessage"_s, localeId));
    m_offered = SpeechRecognizer::startingLocaleId(localeId);
    // When the recognizer gives back the same language there is nothing else to offer, and the
    // button hides.
    m_use->setVisible(m_offered != localeId);
    // Names the offered language, while the title and message name the one without a model.
    m_use->setText(filled(u"useLanguage"_s, m_offered));
    m_use->setAccessibleName(m_use->text());
}

#include "moc_SpeechModelCard.cpp"
