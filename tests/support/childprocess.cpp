// Child processes for the tests: start, wait with a time bound, collect the output.
#include "childprocess.h"

#include "capture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

using clock = std::chrono::steady_clock;

// Starts programs with their output sent to temporary files, so a test can read it while the child
// runs or after it ends, with no pipe that could fill up and block. startchild forks and returns
// the handle; waitexit and reaped collect the exit status, and waitforoutput polls the file. The
// status field ties them together: -1 means not yet collected, and once it changes the pid must
// not be signalled or waited for again.
std::string maketemp(const char* what)
{
    std::string path = std::string("/tmp/tavrik-") + what + "-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return "";
    close(fd);
    return path;
}

void sleepms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Whether the child has ended, without reaping it.
bool hasended(pid_t pid)
{
    // Zeroed because waitid also returns 0 when the child is still running; si_pid then stays 0
    // and the comparison fails. WNOWAIT leaves the status for reaped to collect.
    siginfo_t info{};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

} // namespace

child::~child()
{
    // A collected pid may already belong to another process, so only an uncollected child is
    // killed; the wait then keeps it from staying a zombie.
    if (pid > 0 && status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (heldinput >= 0) close(heldinput);
    if (!outpath.empty()) unlink(outpath.c_str());
    if (!errpath.empty()) unlink(errpath.c_str());
}

std::unique_ptr<child> startchild(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& dir, const std::vector<std::string>& env,
                                  childinput input)
{
    auto c = std::make_unique<child>();
    c->outpath = maketemp("out");
    c->errpath = maketemp("err");
    if (c->outpath.empty() || c->errpath.empty()) return nullptr;
    int held[2] = {-1, -1};
    if (input == childinput::held && pipe(held) != 0) return nullptr;
    // Everything the child needs is made before fork, so that it allocates nothing.
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> vars = env;
    std::vector<char*> argv = argvof(words);
    pid_t pid = fork();
    if (pid == 0) {
        // Opened before descriptor 0 is closed, so neither file can land on standard input's
        // number.
        int out = open(c->outpath.c_str(), O_WRONLY | O_TRUNC);
        int err = open(c->errpath.c_str(), O_WRONLY | O_TRUNC);
        if (out < 0 || err < 0) _exit(127);
        if (input == childinput::closed) {
            close(0);
        } else {
            int in = input == childinput::held ? held[0] : open("/dev/null", O_RDONLY);
            if (in < 0) _exit(127);
            dup2(in, 0);
            // If the child kept its own copy of the write end, its input would never reach end of
            // file, even after the parent closed its end.
            if (input == childinput::held) close(held[1]);
        }
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        // putenv stores the pointer, not a copy, so vars has to last until execv.
        for (std::string& v : vars)
            putenv(v.data());
        execv(program.c_str(), argv.data());
        // _exit skips the exit handlers and stdio buffers inherited from the test program, which
        // would otherwise run or be written twice.
        _exit(127);
    }
    if (input == childinput::held) {
        close(held[0]);
        c->heldinput = held[1];
    }
    // Checked after the pipe is sorted out, so that the destructor closes the write end when fork
    // fails.
    if (pid < 0) return nullptr;
    c->pid = pid;
    return c;
}

bool reaped(child& c)
{
    if (c.status != -1) return true;
    int raw = 0;
    if (waitpid(c.pid, &raw, WNOHANG) != c.pid) return false;
    c.exited = WIFEXITED(raw);
    // A child ended by signal 11 gets 128 + 11 = 139.
    c.status = c.exited ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

int waitexit(child& c, double seconds)
{
    auto end = clock::now() + std::chrono::duration<double>(seconds);
    while (clock::now() < end) {
        if (reaped(c)) return c.status;
        sleepms(5);
    }
    // One last look, for a child that ended during the final sleep.
    if (reaped(c)) return c.status;
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
    // Marks the child as collected, so the destructor leaves the pid alone; later calls return -2,
    // while this one returns -1.
    c.status = -2;
    return -1;
}

bool waitforoutput(const child& c, const std::string& text, double seconds)
{
    auto end = clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Taken before the file is read: text written just before the child ended is then still
        // found.
        bool ended = c.status != -1 || hasended(c.pid);
        if (readtextfile(c.outpath).find(text) != std::string::npos) return true;
        if (ended || clock::now() >= end) return false;
        sleepms(20);
    }
}

childrun runchild(const std::string& program, const std::vector<std::string>& args,
                  const std::string& dir, const std::vector<std::string>& env, childinput input,
                  double seconds)
{
    childrun run;
    std::unique_ptr<child> c = startchild(program, args, dir, env, input);
    if (!c) return run;
    waitexit(*c, seconds);
    // After a signal or a timeout, run.status keeps its -1.
    if (c->exited) run.status = c->status;
    run.out = readtextfile(c->outpath);
    run.err = readtextfile(c->errpath);
    return run;
}
