#pragma once

// Voice commands: a held hot key records a spoken command.
namespace ordivo {

class VoiceController {
  public:
    static VoiceController& shared();

    // Whether a dictation runs (its speech listener exists).
    bool listening() const { return listener_; }
    // Main-loop time of the last press that started a dictation.
    double pressedAt() const { return pressedAt_; }

    // Finishes the running dictation; otherwise starts a new one.
    void press();
    // Ends the running dictation and acts on what was heard.
    void finish();

  private:
    // Stands for the speech listener until dictation records anything.
    bool listener_ = false;
    double pressedAt_ = 0;
};

}  // namespace ordivo
