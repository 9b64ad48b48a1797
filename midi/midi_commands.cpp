/*
 * Registers a command, taking no arguments, that answers the inputs the service now holds as an
 * array of objects with id and nome.
 */
#include <midi/midi_commands.h>

#include <midi/midi_service.h>
#include <nucleo/command_table.h>

namespace midi {

void register_midi_commands(nucleo::CommandTable& table, const MidiService* service) {
    table.add("midi_entradas", {{}, false, [service](const nucleo::Json&, const nucleo::Call&) {
                                    nucleo::Json list = nucleo::Json::array();
                                    if (service)
                                        for (const Input& e : service->inputs())
                                            list.push_back({{"id", e.id}, {"nome", e.name}});
                                    return nucleo::Reply::success(list);
                                }});
}

}  // namespace midi
