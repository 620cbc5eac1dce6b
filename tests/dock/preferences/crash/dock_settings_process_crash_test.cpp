// Generated runs of the Dock settings controller as a real process over the simulated Dock, with
// the Dock's private live functions: the program is killed with SIGKILL after every step, or in
// half the runs already inside the step: just before one of its writes (a live change of the Dock
// included), or just after one of its live changes, before the storage write that follows. It is
// started again (its recovery runs at launch), and at last quits. The Dock's domain must then hold
// what the user would have had without the program, and the running Dock must show what its
// domain says: the user changes the Dock in its own settings, which the running Dock takes at
// once. Each sequence runs twice: once with every write that reached a file kept and the Dock
// running on with what it was given live, once with only synchronized writes kept and the Mac
// started again, as after a power loss.
//
// The user's own changes never take a value the program writes itself ("autohide" both ways, as a
// visible reservation shows the Dock; "no-bouncing" true; delays 0.2 and 0.4; "left"; tile sizes 36
// and 40; magnification false; time modifier 0.0): such a change cannot be told from the program's.
// "orientation", "tilesize" and "magnification" are never removed by the user: the simulated Dock
// writes them back when it starts. Nor do the user's changes take the minimize-effect takeover's
// values ("genie-speed" 0, "mineffect" "genie", "minimize-to-application" true); the originals may.

#include "support/temporary_folder.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Pool = std::vector<std::string>;

const std::vector<std::string> kKeys{"autohide",
                                     "no-bouncing",
                                     "autohide-delay",
                                     "orientation",
                                     "tilesize",
                                     "magnification",
                                     "autohide-time-modifier",
                                     "genie-speed",
                                     "mineffect",
                                     "minimize-to-application"};
const std::map<std::string, Pool> kOriginals{
    {"autohide", {"b:false", "b:true"}},
    {"no-bouncing", {"absent", "b:false", "b:true"}},
    {"autohide-delay", {"absent", "r:0", "r:0.2", "r:1.5"}},
    {"orientation", {"s:bottom", "s:left"}},
    {"tilesize", {"i:48", "r:64"}},
    {"magnification", {"b:false", "b:true"}},
    {"autohide-time-modifier", {"absent", "r:0", "i:1"}},
    {"genie-speed", {"absent", "i:0", "r:1"}},
    {"mineffect", {"absent", "s:genie", "s:scale"}},
    {"minimize-to-application", {"absent", "b:false", "b:true"}},
};
const std::map<std::string, Pool> kUserChanges{
    {"no-bouncing", {"absent", "b:false"}},
    {"autohide-delay", {"absent", "r:0.7", "r:3"}},
    {"orientation", {"s:bottom"}},
    {"tilesize", {"i:50", "r:64"}},
    {"magnification", {"b:true"}},
    {"autohide-time-modifier", {"absent", "r:0.5", "i:1"}},
    {"genie-speed", {"absent", "r:0.5"}},
    {"mineffect", {"s:scale", "s:suck"}},
    {"minimize-to-application", {"absent", "b:false"}},
};
const Pool kProgramSteps{"reserve left 36", "reserve left 40", "reserve none", "conceal 1",  "conceal 0", "protect 1",
                         "protect 0",       "complete",        "minimize 1",   "minimize 1", "minimize 0"};
const Pool kDelays{"-", "0.2", "0.4"};

// How the child answers a value: as written, reals in their shortest "%g" form.
std::string described(const std::string& value) {
    if (!value.starts_with("r:")) {
        return value;
    }
    std::ostringstream text;
    text << "r:" << std::stod(value.substr(2));
    return text.str();
}

// The child program with its stdin and stdout; every answer is awaited within a bound.
class Child {
public:
    Child(const std::filesystem::path& preferences, const std::filesystem::path& root, const std::string& mode) {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            execl(zelmar::test_paths::dockSettingsCrashChild(), zelmar::test_paths::dockSettingsCrashChild(),
                  preferences.c_str(), root.c_str(), mode.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        in_ = input[1];
        out_ = output[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill();
        }
        close(in_);
        close(out_);
    }

    // The answer to `command`, or none when the child ended or did not answer within the bound.
    std::optional<std::string> ask(const std::string& command) {
        const std::string line = command + "\n";
        if (write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string answer;
        while (true) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char byte = 0;
            if (read(out_, &byte, 1) != 1) {
                return std::nullopt;
            }
            if (byte == '\n') {
                return answer;
            }
            answer.push_back(byte);
        }
    }

    // Kills the child unless it is gone already; answers whether it was killed (by this or before).
    bool kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // Ends stdin and answers the exit status; the child ends once its input does.
    int finish() {
        close(in_);
        in_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

struct Sequence {
    std::map<std::string, std::string> user;
    struct Run {
        // The user's changes while the program does not run.
        std::vector<std::string> before;
        std::string step;
        // The program dies just before this write of the step; 0: after the step.
        int killAt = 0;
        // `killAt` counts live changes instead: the program dies just before the first storage
        // write after that live change.
        bool afterLiveChange = false;
    };
    std::vector<Run> runs;
    std::vector<std::string> originals;
};

std::string pick(std::mt19937& random, const Pool& pool) {
    return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
}

std::string userChange(std::mt19937& random, Sequence& sequence) {
    auto key = kUserChanges.begin();
    std::advance(key, std::uniform_int_distribution<std::size_t>(0, kUserChanges.size() - 1)(random));
    const std::string value = pick(random, key->second);
    sequence.user[key->first] = value;
    return "user " + key->first + " " + value;
}

Sequence generate(std::mt19937& random) {
    Sequence sequence;
    for (const std::string& key : kKeys) {
        sequence.user[key] = pick(random, kOriginals.at(key));
        sequence.originals.push_back("user " + key + " " + sequence.user[key]);
    }
    const int count = std::uniform_int_distribution<int>(1, 7)(random);
    for (int run = 0; run < count; ++run) {
        std::vector<std::string> between;
        if (run > 0 && std::bernoulli_distribution(0.25)(random)) {
            between.push_back(userChange(random, sequence));
        }
        const double kind = std::uniform_real_distribution<double>(0, 1)(random);
        std::string step;
        if (kind < 0.25) {
            step = userChange(random, sequence);
        } else if (kind < 0.55) {
            step = std::string("apply ") + (std::bernoulli_distribution(0.7)(random) ? "1 " : "0 ") +
                   pick(random, kDelays);
        } else {
            step = pick(random, kProgramSteps);
        }
        const bool killed = std::bernoulli_distribution(0.5)(random);
        const bool afterLiveChange = killed && std::bernoulli_distribution(0.5)(random);
        const int killAt = !killed ? 0 : std::uniform_int_distribution<int>(1, afterLiveChange ? 3 : 12)(random);
        sequence.runs.push_back({std::move(between), std::move(step), killAt, afterLiveChange});
    }
    return sequence;
}

TEST(DockSettingsProcessCrashTest, TheUsersDockComesBackAfterASigkillAtEveryStep) {
    constexpr int kSequences = 200;
    std::mt19937 random(20261228);
    int runs = 0;
    for (int number = 0; number < kSequences; ++number) {
        const Sequence sequence = generate(random);
        std::string expected = "done";
        std::string keys;
        for (const std::string& key : kKeys) {
            expected += " " + key + "=" + described(sequence.user.at(key));
            keys += " " + key;
        }
        for (const std::string mode : {"kept", "synchronized"}) {
            const test_support::TemporaryFolder folder;
            std::ostringstream steps;
            std::string settings = "0 -";
            bool first = true;
            auto start = [&](const std::vector<std::string>& before) {
                auto child = std::make_unique<Child>(folder.path() / "preferences", folder.path() / "mac", mode);
                std::vector<std::string> commands = first ? sequence.originals : before;
                first = false;
                commands.push_back("launch " + settings);
                for (const std::string& command : commands) {
                    steps << command << " | ";
                    EXPECT_EQ(child->ask(command), "ok") << command;
                }
                ++runs;
                return child;
            };
            for (const Sequence::Run& run : sequence.runs) {
                std::unique_ptr<Child> child = start(run.before);
                if (run.killAt > 0) {
                    const std::string kill =
                        (run.afterLiveChange ? "killafterlive " : "killat ") + std::to_string(run.killAt);
                    EXPECT_EQ(child->ask(kill), "ok");
                    steps << kill << " | ";
                }
                steps << run.step << " | kill | ";
                const std::optional<std::string> answer = child->ask(run.step);
                if (run.killAt == 0 || answer) {
                    EXPECT_EQ(answer, "ok") << run.step;
                }
                if (run.step.starts_with("apply ")) {
                    settings = run.step.substr(6);
                }
                EXPECT_TRUE(child->kill()) << "the child ended by itself at " << run.step;
            }
            std::unique_ptr<Child> child = start({});
            EXPECT_EQ(child->ask("quit" + keys), expected)
                << "sequence " << number << " (" << mode << "): " << steps.str();
            EXPECT_EQ(child->finish(), 0);
            if (testing::Test::HasFailure()) {
                return;
            }
        }
    }
    std::cout << "[ sequences ] " << kSequences << " sequences, each with both kinds of kill: " << runs
              << " program runs\n";
}

} // namespace
} // namespace zelmar
