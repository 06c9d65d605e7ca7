#include "RootLocalized.h"

#include "text/Loc.h"

#include <QLocale>
#include <QVBoxLayout>

RootLocalized::RootLocalized(Loc& loc, ContentFactory makeContent, QWidget* parent)
    : QWidget(parent), m_loc(loc), m_makeContent(std::move(makeContent))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&m_loc, &Loc::langChanged, this, &RootLocalized::scheduleRebuild);
    rebuild();
}

void RootLocalized::scheduleRebuild()
{
    if (m_rebuildScheduled) {
        return;
    }
    m_rebuildScheduled = true;
    QMetaObject::invokeMethod(this, &RootLocalized::rebuild, Qt::QueuedConnection);
}

void RootLocalized::rebuild()
{
    m_rebuildScheduled = false;
    const QString language = m_loc.lang();
    if (m_content && language == m_builtLanguage) {
        return;
    }
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_builtLanguage = language;
    setLocale(QLocale(language));
    m_content = m_makeContent();
    if (m_content) {
        layout()->addWidget(m_content);
    }
    emit contentRebuilt(m_content);
}

#include "moc_RootLocalized.cpp"
