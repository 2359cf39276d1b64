// mirvok-docserver: the document service apps speak to, in front of a PostgreSQL database set
// up by `mirvok-back-office setup ROLE` (MIRVOK_DOCDB: a libpq connection string as ROLE).
//
//   mirvok-docserver [--listen ADDR:PORT] [--pool N] [--trusted-proxy ADDR]...
//
// Listens at 127.0.0.1:8765 by default and runs until SIGINT or SIGTERM.

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/docdb/server/DocumentServer.h"
#include "platform/foundation/DispatchQueue.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: MIRVOK_DOCDB=postgresql://ROLE@HOST/DB mirvok-docserver [--listen ADDR:PORT]"
               " [--pool N] [--trusted-proxy ADDR]...\n");
  return 2;
}

bool parseListen(const std::string& text, svc::DocumentServerOptions& options) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  char* end = nullptr;
  const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || end == text.c_str() + colon + 1 || port < 0 || port > 65535) return false;
  options.address = host;
  options.port = static_cast<int>(port);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  svc::DocumentServerOptions options;
  options.port = 8765;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (arg == "--listen") {
      if (!parseListen(value, options)) return usage();
    } else if (arg == "--pool") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || n < 1 || n > 1000) return usage();
      options.poolSize = static_cast<int>(n);
    } else if (arg == "--trusted-proxy") {
      options.trustedProxies.push_back(value);
    } else {
      return usage();
    }
  }
  const char* database = std::getenv("MIRVOK_DOCDB");
  if (!database || !*database) {
    std::fprintf(stderr, "mirvok-docserver: set MIRVOK_DOCDB to the service role's database\n");
    return 1;
  }
  options.database = database;
  // Each client connection is a descriptor, as is each of the database's: the soft limit is
  // raised as far as the hard one allows.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0) {
    const rlim_t wanted = rlim_t(options.connectionLimit + options.poolSize + 64);
    if (files.rlim_cur < wanted) {
      files.rlim_cur = std::min(wanted, files.rlim_max);
      setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < wanted)
      std::fprintf(stderr,
                   "mirvok-docserver: open files limited to %llu, fewer than the %d connections "
                   "it serves; raise the hard limit (ulimit -Hn)\n",
                   static_cast<unsigned long long>(files.rlim_cur), options.connectionLimit);
  }
  // The signals are waited for, not handled, on this thread alone.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);
  try {
    const auto server = svc::DocumentServer::start(options);
    std::printf("mirvok-docserver: serving %s\n", server->url().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop, &received);
    std::printf("mirvok-docserver: stopping\n");
  } catch (const svc::DocumentDatabaseError& e) {
    std::fprintf(stderr, "mirvok-docserver: %s\n", e.what());
    return 1;
  }
  return 0;
}
