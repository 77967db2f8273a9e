/*
 * Starts a child process, waits for it and turns its outcome into true or a message. The message
 * tells apart a program that could not be started, a wait that failed, and a bad exit or a signal.
 */
#include "tools/lumo-pack/Subprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace pack {

bool RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& errorFile, std::string& error) {
  std::vector<char*> args;
  // The pointers borrow from argv's strings; the null added after them marks the end of the list.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so errno is not consulted here.
  int spawned = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    error = "cannot run " + argv[0] + ": " + std::strerror(spawned);
    return false;
  }

  int status = 0;
  // A signal handled during the wait gives EINTR, and the wait is taken up again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = "lost " + argv[0] + ": " + std::strerror(errno);
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = WIFEXITED(status) ? argv[0] + " exited with status " + std::to_string(WEXITSTATUS(status))
                            : argv[0] + " ended by signal " + std::to_string(WTERMSIG(status));
  return false;
}

}  // namespace pack
