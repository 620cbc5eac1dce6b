// Anchor for the Qt glue library while its facilities are added one file at a time.
namespace zelmar::platform::qt {
}
