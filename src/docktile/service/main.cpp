// ZelmarDockTileService: the XPC service in the application's XPC services folder. It starts and
// exits cleanly; serving Dock-tile clients is added with the service itself.
int main() {
    return 0;
}
