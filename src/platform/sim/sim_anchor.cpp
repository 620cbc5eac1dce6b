// Anchor for the simulated Mac library; each facility adds its own file.
namespace zelmar::platform::sim {
}
