// ZelmarDockTileIconRenderer: the worker inside the Dock-tile service's bundle. It starts and exits
// cleanly; rendering Dock-tile plug-ins is added with the worker itself.
int main() {
    return 0;
}
