#pragma once

// What the audio player needs from the rest of the client: the sound table,
// the player's sound switch, the director's statistics display and the file
// utilities. Each service is a plain function, so a test (or a tool) can put
// its own in place; the defaults live in AudioServices.cpp.
// Main thread only.
#include <string>
#include <vector>

struct AudioServices {
    // Looks a sound key up in the sound table; on success sets the WAV file
    // name (found under the search path "music") and the track's ducking flag.
    bool (*getAudioFileName)(const std::string& key, const char*& fileName, bool& ducking);
    // The player's sound switch; effects play nothing while it is off.
    bool (*isSoundOn)();
    // Whether the director shows its statistics labels (no sound then).
    bool (*isDisplayStats)();
    // Reads a whole sound file, resolving a relative name through the search
    // paths in force; false when there is no such file.
    bool (*readFile)(const char* path, std::vector<unsigned char>& data);
    // Adds / removes a search path for the length of one playback call.
    void (*pushSearchPath)(const char* path);
    void (*popSearchPath)(const char* path);
};

// The services in force (the defaults until setAudioServices is called).
const AudioServices& getAudioServices();
// Replaces the services; a null member keeps the default for that service.
void setAudioServices(const AudioServices& services);
// Puts every default back.
void resetAudioServices();

// Adds a search path for its lifetime, through the services above (the
// file utilities' search paths by default).
class AudioSearchPathScope {
public:
    explicit AudioSearchPathScope(const char* path);
    ~AudioSearchPathScope();
    AudioSearchPathScope(const AudioSearchPathScope&) = delete;
    AudioSearchPathScope& operator=(const AudioSearchPathScope&) = delete;

private:
    std::string m_path;
};
