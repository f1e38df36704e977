// A small HTTP server for trying freshwell out: serves the files of a folder
// on 127.0.0.1 and prints its base address as its first line of output.
//   freshwell_serve FOLDER [PORT]     (port 0 or none: any free port)
// It runs until it is ended (SIGTERM, Ctrl+C).

#include <httplib.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: freshwell_serve FOLDER [PORT]\n", stderr);
    return 2;
  }
  int port = 0;
  if (argc == 3) {
    const std::string_view text = argv[2];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
      std::fprintf(stderr, "freshwell_serve: not a port: %s\n", argv[2]);
      return 2;
    }
  }
  httplib::Server server;
  if (!server.set_mount_point("/", argv[1])) {
    std::fprintf(stderr, "freshwell_serve: not a folder: %s\n", argv[1]);
    return 2;
  }
  server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    std::fprintf(stderr, "freshwell_serve: %s %s -> %d\n", request.method.c_str(), request.path.c_str(),
                 response.status);
  });
  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    std::fputs("freshwell_serve: cannot listen on 127.0.0.1\n", stderr);
    return 1;
  }
  std::printf("http://127.0.0.1:%d/\n", bound);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
