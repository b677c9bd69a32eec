// runrender and readpicture: the built tavrik-render as a child process, and libpng reads.
#include "runrender.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

programrun runrender(const std::vector<std::string>& args, const std::string& dir,
                     const std::vector<std::string>& env, bool heldinput)
{
    int input[2] = {-1, -1};
    // With heldinput the parent keeps the write end open and writes nothing, so a child that reads
    // its input blocks; /dev/null would give it end of file at once.
    if (heldinput && pipe(input) != 0) return {};
    // Files take output of any length, so the wait below need not drain pipes while the child
    // runs.
    char outpath[] = "/tmp/tavrik-render-out-XXXXXX";
    char errpath[] = "/tmp/tavrik-render-err-XXXXXX";
    int outfd = mkstemp(outpath);
    int errfd = mkstemp(errpath);
    programrun run;
    pid_t pid = fork();
    if (pid == 0) {
        int in = heldinput ? input[0] : open("/dev/null", O_RDONLY);
        dup2(in, 0);
        // Holding its own copy of the write end would keep the child from ever seeing end of file.
        if (heldinput) close(input[1]);
        dup2(outfd, 1);
        dup2(errfd, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        // putenv keeps the pointer it is given, hence the copy; execv then passes the changed
        // environment on.
        for (const std::string& e : env)
            putenv(strdup(e.c_str()));
        std::vector<std::string> words{TAVRIK_RENDER};
        words.insert(words.end(), args.begin(), args.end());
        // The pointers go into words' strings, so words must not grow from here on.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(TAVRIK_RENDER, argv.data());
        _exit(127);
    }
    close(outfd);
    close(errfd);
    if (heldinput) close(input[0]);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            // Marks a timeout, so run.status keeps its initial value, as it does after a failed
            // fork or death by a signal.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (pid > 0 && status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (heldinput) close(input[1]);
    run.out = slurp(outpath);
    run.err = slurp(errpath);
    unlink(outpath);
    unlink(errpath);
    return run;
}

// Alpha is ignored, and a pixel drawn in exactly the clear colour does not count.
std::size_t drawnpixels(const picture& p)
{
    std::size_t n = 0;
    for (const rgba& c : p.pixels)
        if (c.r != cleargrey.r || c.g != cleargrey.g || c.b != cleargrey.b) ++n;
    return n;
}
