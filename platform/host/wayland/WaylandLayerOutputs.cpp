/*
 * Turns the requested layer and output name into a place to draw, or supervises one process per
 * output. Both paths first check that the compositor offers the layer shell, and both report
 * failure through `cause`. The supervising path then loops: it matches the processes to the
 * current output names, checks for failures and a quit, and sleeps until something happens.
 */
#include "host/wayland/WaylandLayerOutputs.h"

#include <cstdlib>

#include "host/wayland/OutputProcesses.h"
#include "host/wayland/WaylandModule.h"

namespace toolbox {

namespace {

bool offersLayerShell(const WaylandConnection& wayland, ShellLayer layer, std::string& cause) {
    if (wayland.layerShell()) return true;
    cause = "the Wayland compositor at " + wayland.where() + " offers no layer shell (zwlr_layer_shell_v1), which " +
            std::string(layerOption(layer)) + " draws on";
    return false;
}

}  // namespace

std::optional<WaylandLayerPlace> layerPlace(const WaylandConnection& wayland, const StartOptions& options,
                                            std::string& cause) {
    if (!offersLayerShell(wayland, options.layer, cause)) return std::nullopt;
    // A null output leaves the choice to the compositor, as the layer shell protocol allows.
    if (options.output.empty()) return WaylandLayerPlace{options.layer, nullptr};
    if (wl_output* output = wayland.outputs().named(options.output)) return WaylandLayerPlace{options.layer, output};
    const auto names = wayland.outputs().names();
    std::string told;
    // The separator goes before every name but the first: two outputs A and B read "A, B".
    for (const auto& name : names) told += (told.empty() ? "" : ", ") + name;
    cause = "the Wayland compositor at " + wayland.where() + " has no output named '" + options.output + "' (" +
            (names.empty() ? std::string("its outputs tell no names") : "it has " + told) + ")";
    return std::nullopt;
}

int runOnEveryWaylandOutput(const StartOptions& options, const std::string& executable, std::string& cause) {
    Poller poller;
    const auto wayland = WaylandConnection::open(poller, cause);
    // The order matters: without a connection, `cause` already comes from open() and there is
    // nothing to dereference.
    if (!wayland || !offersLayerShell(*wayland, options.layer, cause)) return EXIT_FAILURE;
    // Checked only before the loop: should every output go later, the loop keeps running with an
    // empty list.
    if (wayland->outputs().names().empty()) {
        cause = "the Wayland compositor at " + wayland->where() +
                " tells no output's name (wl_output version 4), which each output's process is started with";
        return EXIT_FAILURE;
    }
    OutputProcesses processes(poller, executable, std::string(layerOption(options.layer)));
    for (;;) {
        if (!processes.follow(wayland->outputs().names(), cause) || processes.failed(cause)) {
            processes.end();
            return EXIT_FAILURE;
        }
        if (poller.takeQuit()) {
            processes.end();
            return EXIT_SUCCESS;
        }
        // No deadline, so an idle supervisor sleeps; each return leads back through all the checks
        // above.
        wayland->wait(std::nullopt);
    }
}

}  // namespace toolbox

extern "C" __attribute__((visibility("default"))) int toolbox_run_on_every_wayland_output(
    const toolbox::StartOptions& options, const std::string& executable, std::string& cause) {
    return toolbox::runOnEveryWaylandOutput(options, executable, cause);
}
