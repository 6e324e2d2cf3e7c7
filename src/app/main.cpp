/*
 * Parses the command line and dispatches on its action: the class summary and the teacher's window
 * each return their own exit code, and any other non-Run action gets its answer printed without
 * loading resources. Only Run makes the resource library current, builds the exercise app, shows
 * its start screen, runs the message loop and releases the app.
 */
#include "app/ClassSummary.h"
#include "app/CommandLine.h"
#include "app/TeacherWindow.h"
#include "exercise/App.h"
#include "platform/base/DebugTrace.h"
#include "platform/resources/ResourceLibrary.h"

#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace pestrol;
    const CommandLine options = CommandLine::Parse(argc, argv);
    if (options.action == CommandLine::Action::Summary)
        return WriteSummary(options, std::cerr);
    if (options.action == CommandLine::Action::Teacher)
        return RunTeacherWindow(options, std::cerr);
    if (options.action != CommandLine::Action::Run)
        return options.Answer(std::cout, std::cerr);
    // Made current before App::Instance, which builds screens from these resources.
    ResourceLibrary resources(EmbeddedResources(), ExecutableDirectory() / "Animations.dll");
    ResourceLibrary::SetCurrent(&resources);
    try {
        App* app = App::Instance(kExerciseTitle, options.windowed);
        app->ShowStartScreen();
        TraceStartPhase("start screen built");
        RunMessageLoop(*app->Window());
        // Reached only after the message loop ends, when the window has closed.
        App::Release();
    } catch (const std::exception& e) {
        // The renderer could not start: nothing can be shown to the pupil.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    ResourceLibrary::SetCurrent(nullptr);
    return 0;
}
