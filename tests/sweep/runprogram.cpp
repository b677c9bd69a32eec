// Runs the built programs on many files at once, each bounded in time; used by the sweep tests.
#include "sweep/runprogram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare environ, which childenvironment reads.
extern char** environ;

namespace
{

// A started program. run is its index in the caller's vector, which stays right while finished
// children are erased around it; pid is -1 when the start failed.
struct child {
    pid_t pid = -1;
    std::size_t run = 0;
    std::string outpath, errpath;
    std::chrono::steady_clock::time_point start;
};

// The environment of the test without DISPLAY, so that the viewer cannot open a window, and
// with the run's own variables in place of the test's.
std::vector<char*> childenvironment(const programrun& run)
{
    auto named = [](const char* entry, const std::string& var) {
        // Compares up to and including the '=', so that DISPLAY= does not match DISPLAYX=1. Each
        // variable must contain its '=': without it n wraps to 0 and every entry matches.
        const std::size_t n = var.find('=') + 1;
        return std::strncmp(entry, var.c_str(), n) == 0;
    };
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = named(*e, "DISPLAY=");
        for (const std::string& v : run.env)
            replaced = replaced || named(*e, v);
        if (!replaced) env.push_back(*e);
    }
    // Added last, so a DISPLAY given by the run itself does reach the program. The pointers lead
    // into run.env, which must stay unchanged until the spawn.
    for (const std::string& e : run.env)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    return env;
}

child startchild(const programrun& run, std::size_t index, const std::filesystem::path& outdir)
{
    std::vector<char*> env = childenvironment(run);
    child c;
    c.run = index;
    c.outpath = (outdir / ("out" + std::to_string(index))).string();
    c.errpath = (outdir / ("err" + std::to_string(index))).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, c.outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, c.errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The file actions are carried out before the program is executed, so a relative run.program
    // is looked up from run.dir.
    if (!run.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.dir.c_str());
    std::vector<char*> argv{const_cast<char*>(run.program.c_str())};
    for (const std::string& a : run.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    c.start = std::chrono::steady_clock::now();
    // On failure posix_spawn returns an error number and may leave the pid undefined, hence the
    // reset to -1.
    if (posix_spawn(&c.pid, run.program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0)
        c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return c;
}

// Processor time a running child has used, all its threads together; 0 once it cannot be read.
double processorseconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')'); // the command name may hold spaces
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k)
        if (k >= 14) ticks += std::strtod(field.c_str(), nullptr); // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A run is over its bound once it has used that much processor time past that much wall time,
// so that a loaded machine slowing every run does not count against it; one that waits without
// working is over it after ten times the bound.
bool overbound(const child& c, double seconds)
{
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - c.start).count();
    if (wall <= seconds) return false;
    return wall > 10 * seconds || processorseconds(c.pid) > seconds;
}

std::string readfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

void runprograms(std::vector<programrun>& runs, int parallel, double seconds)
{
    auto outdir =
        std::filesystem::temp_directory_path() / ("tavrik-runs-" + std::to_string(getpid()));
    std::filesystem::create_directories(outdir);
    std::vector<child> going;
    std::size_t next = 0;
    while (next < runs.size() || !going.empty()) {
        while (next < runs.size() && going.size() < static_cast<std::size_t>(parallel)) {
            going.push_back(startchild(runs[next], next, outdir));
            ++next;
        }
        bool ended = false;
        for (std::size_t i = 0; i < going.size();) {
            child& c = going[i];
            programrun& run = runs[c.run];
            int wstatus = 0;
            pid_t done = c.pid < 0 ? c.pid : waitpid(c.pid, &wstatus, WNOHANG);
            if (done == 0 && overbound(c, seconds)) {
                kill(c.pid, SIGKILL);
                waitpid(c.pid, &wstatus, 0);
                run.timedout = true;
                done = c.pid;
            }
            if (done == 0) {
                ++i;
                continue;
            }
            if (done > 0 && !run.timedout && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
            run.output = readfile(c.outpath);
            run.errors = readfile(c.errpath);
            std::filesystem::remove(c.outpath);
            std::filesystem::remove(c.errpath);
            going.erase(going.begin() + static_cast<std::ptrdiff_t>(i));
            ended = true;
        }
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::filesystem::remove_all(outdir);
}
