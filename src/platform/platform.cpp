// Anchor for the platform library while its facilities are added one header at a time.
namespace zelmar::platform {
}
