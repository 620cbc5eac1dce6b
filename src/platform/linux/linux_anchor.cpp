// Anchor for the Linux facilities library; each facility adds its own file.
namespace zelmar::platform::linux_host {
}
