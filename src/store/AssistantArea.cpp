/*
 * Serves the AI features from the store's lists and sends their requests to a gateway that the
 * application sets. Applying an answer is handed to AIResultApply, while planOf builds its plan
 * from a snapshot of the store. The duration hint comes from the tracked time of similar tasks,
 * and ownWork feeds ownWorkSet, which feeds weeklyRecapInputs. runDiagnostics and askForWording
 * are the coroutines that use the gateway; both take their own shared pointer before they wait,
 * and without a gateway the first skips its test and the second returns none.
 */
#include "store/AssistantArea.h"

#include "accounts/AuthStore.h"
#include "accounts/ErrorText.h"
#include "records/Clock.h"
#include "records/Config.h"
#include "records/DayKey.h"
#include "store/AIResultApply.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/TitleWords.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The comparison is "less than", so a task with 60 seconds is left out and one with 61 counts.
constexpr qint64 shortestTrackedSeconds = 61;
constexpr double similarTitleScore = 0.2;
constexpr qsizetype estimateSample = 8;

// A double in its shortest form that reads back the same, with ".0" for a whole number.
QString shortestDecimal(double value)
{
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // the error code needs no check.
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    // 5 is written as "5" and becomes "5.0"; 2.5 and 1e+22 stay as they are, and so do infinity
    // and NaN, which would otherwise turn into "inf.0" and "nan.0".
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

QString orNil(const std::optional<QString>& text)
{
    return text ? *text : u"nil"_s;
}

} // namespace

QString AssistantArea::Estimate::formatHours(double hours)
{
    // The leading :: picks the global Estimate. Without it the name would mean this nested struct,
    // and the function would call itself without end.
    return ::Estimate::formatHours(hours);
}

QString AssistantArea::Estimate::label() const
{
    return u"~"_s + formatHours(medianHours) + u" median ("_s + QString::number(similarCount) +
           u" similar; p90 "_s + formatHours(p90Hours) + u')';
}

AssistantArea::AssistantArea(AppStore& store)
    : m_store(store), m_apply(std::make_unique<AIResultApply>(store, *this))
{}

AssistantArea::~AssistantArea() = default;

void AssistantArea::setGateway(std::shared_ptr<AssistantGateway> gateway)
{
    m_gateway = std::move(gateway);
}

QCoro::Task<AIApplyOutcome> AssistantArea::applyAIResult(AIParseResult result, AuthStore& auth)
{
    return m_apply->apply(std::move(result), auth);
}

AIApplyPlan AssistantArea::planOf(const AIParseResult& result, QList<TimeEntry> recentEntries) const
{
    // The snapshot and the clock are taken at the call, so a plan made earlier does not follow
    // later changes of the store.
    return AIApplyPlan::make(result, AIApplyPlan::Snapshot::of(m_store, std::move(recentEntries)),
                             Clock::now());
}

QCoro::Task<std::optional<QList<TimeEntry>>> AssistantArea::recentEntries(AuthStore& auth)
{
    return AIResultApply::recentEntries(auth);
}

std::optional<AssistantArea::Estimate> AssistantArea::estimate(const QString& title) const
{
    return estimate(title, m_store.tasks().tasksByProject());
}

std::optional<AssistantArea::Estimate>
AssistantArea::estimate(const QString& title, const QHash<QString, QList<TaskItem>>& tasksByProject)
{
    const QSet<QString> typed = TitleWords::tokens(title);
    if (typed.isEmpty())
        return std::nullopt;

    struct Similar
    {
        double score;
        qint64 seconds;
    };
    QList<Similar> similar;
    // A QHash has no fixed order. Sorted keys, together with the stable sort below, let equal
    // scores fall the same way each time when the sample is cut.
    QStringList projectIds = tasksByProject.keys();
    projectIds.sort();
    for (const QString& projectId : projectIds) {
        for (const TaskItem& task : tasksByProject.value(projectId)) {
            if (task.time_spent_seconds < shortestTrackedSeconds)
                continue;
            const QSet<QString> words = TitleWords::tokens(task.title);
            const qsizetype shared = std::count_if(words.cbegin(), words.cend(),
                                                   [&](const QString& word) { return typed.contains(word); });
            if (shared == 0)
                continue;
            // Words in both titles divided by words in either. With three typed words and a task
            // title of four, two shared words give 2 / (4 + 3 - 2) = 0.4, which counts; one shared
            // word gives 1 / 6, about 0.17, which does not.
            const double score = double(shared) / double(words.size() + typed.size() - shared);
            if (score >= similarTitleScore)
                similar.append({score, task.time_spent_seconds});
        }
    }
    if (similar.size() < 2)
        return std::nullopt;
    std::stable_sort(similar.begin(), similar.end(),
                     [](const Similar& a, const Similar& b) { return a.score > b.score; });
    // The cut comes after sorting by score, so the best matches stay; the hours are sorted by
    // length only afterwards.
    if (similar.size() > estimateSample)
        similar.resize(estimateSample);

    QList<double> hours;
    for (const Similar& task : similar)
        hours.append(double(task.seconds) / 3600.0);
    std::sort(hours.begin(), hours.end());
    const qsizetype n = hours.size();
    // An even count takes the mean of the middle two: 1, 2, 3 and 6 hours give 2.5.
    const double median = n % 2 == 1 ? hours.at(n / 2) : (hours.at(n / 2 - 1) + hours.at(n / 2)) / 2;
    // The sample holds two to eight values, for which the index is the last one: eight give
    // floor(7.2) = 7. The hint's p90 is thus the longest time in the sample.
    const double p90 = hours.at(std::min(n - 1, qsizetype(std::floor(double(n) * 0.9))));
    return Estimate{median, p90, int(n)};
}

QString AssistantArea::describeSmokeAnswer(const AIParseResult& answer)
{
    return u"intent="_s + answer.intent + u", project_name="_s + orNil(answer.project_name) +
           u", task_title="_s + orNil(answer.task_title) + u", minutes="_s +
           (answer.minutes ? shortestDecimal(*answer.minutes) : u"nil"_s);
}

QCoro::Task<AssistantArea::Diagnostics> AssistantArea::runDiagnostics(AuthStore& auth)
{
    Diagnostics diagnostics;
    diagnostics.claudeCLIPath = Config::claudeCLIPath();
    const QFileInfo tool(diagnostics.claudeCLIPath);
    // A directory can carry the executable permission too, so isFile is asked as well.
    diagnostics.claudeBinaryExists = tool.isFile() && tool.isExecutable();
    diagnostics.homeDirectory = QDir::homePath();
    diagnostics.userId = auth.userId();
    diagnostics.email = auth.email();
    diagnostics.projects = m_store.account().projects().size();

    // This copy keeps the gateway alive during the request, even if setGateway replaces the member
    // meanwhile.
    const std::shared_ptr<AssistantGateway> gateway = m_gateway;
    const bool granted = gateway && gateway->consentGranted();
    if (!diagnostics.claudeBinaryExists || !granted) {
        // No gateway counts as no consent. When just the tool is missing this stays false, and
        // claudeBinaryExists tells the reason.
        diagnostics.aiSmokeSkipped = !granted;
        co_return diagnostics;
    }
    QStringList names;
    for (const Project& project : m_store.account().projects())
        names.append(project.name);
    const QString today = DayKey::key(Clock::now(), QTimeZone::systemTimeZone());
    try {
        // The answer is described and not passed to applyAIResult, so the project named in the
        // text is not created from here.
        const AIParseResult answer =
            co_await gateway->parse(u"Test ping. Make a new project called Diagnostic Test."_s, names, today);
        diagnostics.aiSmokeResult = describeSmokeAnswer(answer);
    } catch (...) {
        // A failed test becomes a field of the result, so the values gathered above still reach
        // the caller.
        diagnostics.aiSmokeError = errorText(std::current_exception());
    }
    co_return diagnostics;
}

QString AssistantArea::answerLanguage(const QString& lang)
{
    static const QStringList reportLanguages{u"en"_s, u"nl"_s, u"de"_s, u"fr"_s, u"es"_s,
                                             u"it"_s, u"pt"_s, u"ja"_s, u"th"_s};
    // "pt-BR" gives "pt" and "EN" gives "en"; "zh" and an empty text fall back to "en".
    const QString code = lang.toLower().left(2);
    return reportLanguages.contains(code) ? code : u"en"_s;
}

std::pair<QList<TimeEntry>, QList<TaskItem>> AssistantArea::ownWork(const QList<TimeEntry>& entries,
                                                                    const QList<TaskItem>& tasks,
                                                                    const std::optional<QString>& userId)
{
    if (!userId)
        return {entries, tasks};
    QList<TimeEntry> own;
    QSet<QString> taskIds;
    for (const TimeEntry& entry : entries) {
        // An entry owned by one user but logged by another counts for the one who logged it, and
        // not for the owner.
        const QString& logger = entry.logged_by_user_id ? *entry.logged_by_user_id : entry.user_id;
        if (logger == *userId) {
            own.append(entry);
            taskIds.insert(entry.task_id);
        }
    }
    QList<TaskItem> ownTasks;
    for (const TaskItem& task : tasks) {
        // Tasks keep their given order, and one without an own entry is dropped. An own entry
        // stays even if its task is not in the list.
        if (taskIds.contains(task.id))
            ownTasks.append(task);
    }
    return {own, ownTasks};
}

AssistantArea::WorkSet AssistantArea::ownWorkSet(const std::optional<QString>& userId) const
{
    QList<TimeEntry> entries;
    for (const QList<TimeEntry>& list : m_store.entries().entriesByTask())
        entries.append(list);
    QList<TaskItem> tasks;
    for (const QList<TaskItem>& list : m_store.tasks().tasksByProject())
        tasks.append(list);
    auto [ownEntries, ownTasks] = ownWork(entries, tasks, userId);
    return WorkSet{std::move(ownEntries), std::move(ownTasks), m_store.account().projects()};
}

AssistantArea::RecapInputs AssistantArea::weeklyRecapInputs(const std::optional<QString>& userId,
                                                            const QDateTime& now) const
{
    const std::optional<Profile>& profile = m_store.profile();
    RecapInputs inputs;
    inputs.work = ownWorkSet(userId);
    inputs.defaultHourlyRate = profile && profile->default_hourly_rate ? *profile->default_hourly_rate : 0;
    inputs.currency = profile && profile->currency ? *profile->currency : u"EUR"_s;
    inputs.now = now;
    inputs.zone = QTimeZone::systemTimeZone();
    return inputs;
}

// The texts are taken by value because the coroutine may outlive the caller's strings while it
// waits.
QCoro::Task<std::optional<QString>> AssistantArea::askForWording(QString factsText, QString systemPrompt,
                                                                 double timeoutSeconds)
{
    const std::shared_ptr<AssistantGateway> gateway = m_gateway;
    if (!gateway)
        co_return std::nullopt;
    try {
        // Awaiting inside the try is what lets the handlers below see a failure of the request.
        co_return co_await gateway->parsePlain(u"FACTS:\n"_s + factsText, u"sonnet"_s, timeoutSeconds,
                                               systemPrompt, AssistantGateway::Effort::low);
    } catch (const AssistantGateway::NotSetUp&) {
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
}

#include "moc_AssistantArea.cpp"
