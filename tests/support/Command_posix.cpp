/*
 * Forks, sends the child's stdout and stderr to one truncated file, execs argv[0] by path without
 * a shell and blocks until it ends; standard input is inherited.
 */
#include "Command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

int RunCommand(const std::vector<std::string>& argv, const std::string& outputFile) {
    if (argv.empty()) return -1;
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 127 here marks an output file that could not be opened or a failed exec.
        if (out < 0) _exit(127);
        dup2(out, 1);
        dup2(out, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
