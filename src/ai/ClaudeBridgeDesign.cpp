// The design task: an invoice template written as one HTML file.

#include "ai/ClaudeBridge.h"
#include "ai/ClaudeBridgeError.h"
#include "ai/ClaudeTool.h"
#include "ai/GeminiAPI.h"
#include "ai/MessagesBody.h"
#include "ai/OpenAIAPI.h"
#include "ai/Utf8Text.h"
#include "records/WorkerPools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Bounds the HTML answer on the HTTP routes; the local tool writes a file and is held to
// designOutputLimit instead.
constexpr int designMaxTokens = 16384;

// Sent on the HTTP routes only. The local tool gets no such text, since it has to call its file
// tools to deliver the design.
const QString designSystem =
    u"You are an elite invoice designer. Output ONLY complete HTML documents. Never use "
    u"markdown fences. Never call tools."_s;

// The agent's instruction phrases and their inline counterparts, applied in order.
const std::pair<QString, QString> inlineReplacements[] = {
    {u"READ IT FIRST with the Read tool — it's the visual ground truth."_s,
     u"It's attached as the image in this message."_s},
    {u"READ IT FIRST — visual ground truth for the brand."_s,
     u"It's attached as the image in this message."_s},
    {u"Read the source image so you SEE the brand. Internalise the palette, typography, density, vibe."_s,
     u"Examine the attached image so you SEE the brand. Internalise the palette, typography, density, vibe."_s},
    {u"Read homepage.png so you SEE the brand (palette, typography, hero, vibe)."_s,
     u"Examine the attached image so you SEE the brand (palette, typography, hero, vibe)."_s},
    {u"Read text.txt + brand.json."_s, u"(text content + brand JSON are inlined below.)"_s},
    {u"Read text.txt + brand.json for content."_s, u"(text content + brand JSON are inlined below.)"_s},
    {u"Read the files, compose the HTML, write to"_s,
     u"Compose the HTML and return it as your response. Target file (informational only):"_s},
    {u"Use the Write tool to write your final HTML to:"_s,
     u"Respond with the complete HTML inline. Target file (informational only):"_s},
    {u"WRITE a polished HTML+CSS invoice to"_s,
     u"Compose the complete HTML+CSS invoice. Target file (informational only):"_s},
    {u"When done, reply with the single word DONE."_s, u"Return ONLY the HTML."_s},
    {u"Write the file. When done, reply with DONE."_s, u"Return ONLY the HTML."_s},
    {u"When done, reply with DONE."_s, u"Return ONLY the HTML."_s},
    {u"template.html — DOES NOT EXIST YET. You will WRITE it."_s,
     u"template.html — your output. Return its complete contents in your reply."_s},
    {u"template.html — DOES NOT EXIST YET; you WILL WRITE it."_s,
     u"template.html — your output. Return its complete contents in your reply."_s},
};

// Sets a blank line and a rule of 68 equals signs before the text, so the model can tell the
// instruction, the brand data and the source text apart.
QString section(const QString& text)
{
    return u"\n\n"_s + QString(68, u'=') + u'\n' + text;
}

// No value means that the file could not be opened; an empty file gives an empty array, which
// callers treat separately.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> readText(const QString& path)
{
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    const QString text = Utf8Text::decode(*bytes);
    // Empty text from bytes that are not empty means that they could not be decoded. A file that
    // is really empty passes as empty text.
    if (text.isEmpty() && !bytes->isEmpty())
        return std::nullopt;
    return text;
}

// The text of the file the tool wrote, read no further than `limit` bytes.
struct ToolFile
{
    // No text with tooLarge false means that the file could not be opened or decoded.
    std::optional<QString> text;
    bool tooLarge = false;
};

// A free function that uses nothing but its arguments, so it can run on a worker thread without
// touching the bridge.
ToolFile readToolFile(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Refuses an oversized file before any of it is loaded into memory.
    if (file.size() > limit)
        return {std::nullopt, true};
    // One byte past the limit shows that the file grew after the size check: with a limit of
    // 3,145,728 at most 3,145,729 bytes are read, and getting all of them means too large.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return {std::nullopt, true};
    const QString text = Utf8Text::decode(bytes);
    if (text.isEmpty() && !bytes.isEmpty())
        return {};
    return {text, false};
}

} // namespace

// Matching is by exact text, so a phrase reworded in the prompt must be changed in the table too
// or it stays as it is. Order counts where one phrase contains another: "Write the file. When
// done, reply with DONE." has to come before "When done, reply with DONE.", or its first sentence
// would be left behind and still ask for a file.
QString ClaudeBridge::inlineDesignPrompt(const QString& prompt)
{
    QString rewritten = prompt;
    for (const auto& [agentPhrase, inlinePhrase] : inlineReplacements)
        rewritten.replace(agentPhrase, inlinePhrase);
    return rewritten;
}

QCoro::Task<QString> ClaudeBridge::parseWithWorkspace(QString prompt, QString workspaceDir,
                                                      QString outputPath, QString model,
                                                      double timeoutSeconds) const
{
    requireConsent();
    const AIProviderStore::Backend backend = co_await backendForCall();
    if (backend == AIProviderStore::Backend::cli)
        co_return co_await workspaceWithTool(std::move(prompt), std::move(workspaceDir),
                                             std::move(outputPath), std::move(model), timeoutSeconds);
    // The backend is handed on and not asked for again, so the request keeps to the one chosen
    // above.
    co_return co_await parseWithWorkspaceAPI(std::move(prompt), std::move(workspaceDir),
                                             std::move(outputPath), std::move(model), timeoutSeconds,
                                             backend);
}

QCoro::Task<QString> ClaudeBridge::workspaceWithTool(QString prompt, QString workspaceDir, QString outputPath,
                                                     QString model, double timeoutSeconds) const
{
    // The workspace holds text from outside (a website, a PDF), so the agent
    // gets no blanket permission: it works in the workspace as its working
    // folder, has only the file tools (no shell, no web, no MCP servers of the
    // user's configuration) and may read and write only inside it. Anything
    // else would need a permission nobody can give in print mode.
    ClaudeTool::Call call;
    call.program = toolPath();
    call.arguments = {u"--print"_s,
                      u"--model"_s,
                      model,
                      u"--permission-mode"_s,
                      u"acceptEdits"_s,
                      u"--tools"_s,
                      u"Read,Write,Edit,Glob,Grep"_s,
                      u"--allowedTools"_s,
                      u"Read(./**),Write(./**),Edit(./**),Glob,Grep"_s,
                      u"--strict-mcp-config"_s,
                      u"--no-session-persistence"_s,
                      u"--disable-slash-commands"_s,
                      u"--input-format"_s,
                      u"text"_s};
    call.environment = QProcessEnvironment::systemEnvironment();
    call.workingDirectory = workspaceDir;
    call.input = prompt.toUtf8();
    call.timeLimitSeconds = toolLimit(timeoutSeconds);
    // The design comes from the file at outputPath, so printed output is not needed. For the same
    // reason a failure below is described from standard error alone.
    call.discardOutput = true;

    const std::optional<ClaudeTool::Ended> ended = co_await ClaudeTool::run(call);
    if (!ended)
        throw ClaudeBridgeError::nonZeroExit(
            124, u"Claude workspace task timed out after "_s +
                     QString::number(ClaudeTool::wholeSeconds(call.timeLimitSeconds)) + u's');
    if (!ended->succeeded())
        throw ClaudeBridgeError::nonZeroExit(ended->status(), Utf8Text::decode(ended->standardError));

    // The arguments are copied for the worker, and this coroutine is suspended until the read is
    // done, so the calling thread is not blocked by the disk.
    const ToolFile written = co_await QtConcurrent::run(WorkerPools::pool(WorkerPools::Work::fileRead),
                                                        readToolFile, outputPath, designOutputLimit);
    // Has to come before the next test: an oversized file has no text either and would be reported
    // as empty.
    if (written.tooLarge)
        throw ClaudeBridgeError::outputTooLarge(designOutputLimit);
    // Covers a file that is missing, undecodable or empty. The status is 0 because the tool itself
    // ended well.
    if (!written.text || written.text->isEmpty())
        throw ClaudeBridgeError::nonZeroExit(0, u"Claude finished but "_s + outputPath + u" is empty."_s);
    co_return *written.text;
}

// The model behind an HTTP route cannot open the workspace, so the files the tool would read are
// loaded here and sent in one message. The HTML comes back as text and is written to outputPath by
// this method.
QCoro::Task<QString> ClaudeBridge::parseWithWorkspaceAPI(QString prompt, QString workspaceDir,
                                                         QString outputPath, QString model,
                                                         double timeoutSeconds,
                                                         AIProviderStore::Backend backend) const
{
    const QDir workspace(workspaceDir);
    std::optional<QByteArray> image;
    // source.png is preferred and homepage.png is the second choice. An empty file counts as
    // missing, and without the reset an empty homepage.png would leave a value behind and pass the
    // check after the loop.
    for (const QString& name : {u"source.png"_s, u"homepage.png"_s}) {
        image = readFile(workspace.filePath(name));
        if (image && !image->isEmpty())
            break;
        image.reset();
    }
    if (!image)
        throw ClaudeBridgeError::nonZeroExit(
            2, u"API fallback could not find source.png or homepage.png in "_s + workspaceDir);
    // Unlike the image, both texts are optional. A missing or undecodable brand file becomes "{}",
    // so its section still holds valid JSON.
    const QString sourceText = readText(workspace.filePath(u"text.txt"_s)).value_or(QString());
    const QString brand = readText(workspace.filePath(u"brand.json"_s)).value_or(u"{}"_s);

    // Only the prompt is rewritten; the brand and source text go in as they are. The reminder
    // comes last, after the long source text, to restate the output format.
    const QString message =
        inlineDesignPrompt(prompt) +
        section(u"BRAND IDENTITY (JSON — the customer's legal identity fields):\n"_s + brand) +
        section(u"SOURCE TEXT CONTENT (verbatim text extracted from the source):\n"_s + sourceText) +
        section(
            u"REMINDER: respond with ONLY the complete HTML document, starting\nwith `<!doctype html>` and "
            u"ending with `</html>`. No prose. No\nmarkdown fences. No tool calls."_s);
    // Shared by the message blocks and the Gemini parts; the OpenAI call takes the raw bytes.
    const QString base64 = QString::fromLatin1(image->toBase64());
    // Content blocks in the form of Anthropic's Messages API, used by the cloud and Anthropic
    // cases, with the image ahead of the text that refers to it.
    const QJsonArray blocks{
        QJsonObject{
            {u"type"_s, u"image"_s},
            {u"source"_s,
             QJsonObject{{u"type"_s, u"base64"_s}, {u"media_type"_s, u"image/png"_s}, {u"data"_s, base64}}}},
        QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, message}},
    };

    // Only the kind is kept, to select the key and to name the service in errors. Each own-key
    // case reads its model from the store.
    const APIRoute::Kind routeKind = route(backend, model).kind;
    std::optional<QCoro::Task<QString>> call;
    switch (backend) {
    // parseWithWorkspace sends cli to the local tool, so from there only cloud arrives at this
    // case.
    case AIProviderStore::Backend::cli:
    case AIProviderStore::Backend::cloud:
        call = AnthropicAPI::postProxy(MessagesBody::build(AnthropicAPI::proxyAlias(model), designMaxTokens,
                                                           blocks, designSystem, AnthropicAPI::Effort::medium,
                                                           false),
                                       timeoutSeconds);
        break;
    case AIProviderStore::Backend::anthropic: {
        const QString key = ownKey(routeKind);
        call = AnthropicAPI::postAnthropic(
            MessagesBody::build(AnthropicAPI::resolveModel(toRaw(m_providers.anthropicModel())),
                                designMaxTokens, blocks, designSystem, AnthropicAPI::Effort::medium, true),
            key, timeoutSeconds);
        break;
    }
    case AIProviderStore::Backend::openAI: {
        const QString key = ownKey(routeKind);
        call = OpenAIAPI::messagesWithImage(toRaw(m_providers.openAIModel()), designSystem, *image, message,
                                            designMaxTokens, timeoutSeconds, key);
        break;
    }
    case AIProviderStore::Backend::gemini: {
        const QString key = ownKey(routeKind);
        const QJsonArray parts{
            QJsonObject{
                {u"inline_data"_s, QJsonObject{{u"mime_type"_s, u"image/png"_s}, {u"data"_s, base64}}}},
            QJsonObject{{u"text"_s, message}},
        };
        call = GeminiAPI::postGenerate(toRaw(m_providers.geminiModel()),
                                       GeminiAPI::buildBody(parts, designSystem, designMaxTokens), key,
                                       timeoutSeconds);
        break;
    }
    }
    // Each case has set the call or thrown from ownKey by now, so the optional holds a task.
    // Awaiting it here lets one place name the failures of every route.
    const QString answer = co_await namingService(routeKind, std::move(*call));

    const QString html = extractHTMLDocument(answer);
    // Tested before the file is opened, so a blank answer does not replace an earlier design.
    if (html.isEmpty())
        throw ClaudeBridgeError::emptyOutput();
    // QSaveFile writes to a temporary file and puts it in place of outputPath at commit, so an
    // interrupted write leaves the earlier file whole. Without the commit nothing would appear
    // there.
    QSaveFile file(outputPath);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(html.toUtf8());
        file.commit();
    }
    co_return html;
}
