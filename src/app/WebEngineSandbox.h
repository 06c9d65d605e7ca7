#pragma once

// The web engine refuses to start in its sandbox when the process runs as
// root (a container, a live system), and ends the whole process. Run as
// root, the engine is told to start without its sandbox, and the log says
// so once.
namespace WebEngineSandbox {

// Call before the web engine starts; `effectiveUserId` is the process's
// (geteuid()). Answers whether the sandbox was turned off.
bool leaveOffForRoot(unsigned effectiveUserId);

} // namespace WebEngineSandbox
