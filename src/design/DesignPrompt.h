#pragma once

#include <QString>

// The fixed instruction the AI designer gets: what the workspace holds, how
// to work, and the structural rules the template must keep (A4 grid, header
// and footer, fonts, colour variables, the renderer's placeholders).
namespace DesignPrompt {

// For the upload route (`isWebsiteScan` false: source.png of an old invoice)
// or the website route (homepage.png of the company's homepage).
QString strictVisionPrompt(const QString& workspacePath, const QString& outputPath, bool isWebsiteScan);

} // namespace DesignPrompt
