// Subscriber: a group of the layer's readers in one participant. The
// participant's builtin subscriber holds the six monitoring readers; user
// subscribers hold the readers made through the API.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Entity.h"
#include "Handles.h"

namespace vaduzedi {

class Participant;
class Reader;

class Subscriber : public _dds_Subscriber, public Entity {
 public:
  Subscriber(Participant* participant, bool builtin);
  ~Subscriber() override;

  _dds_Subscriber* Handle() { return this; }
  // The participant outlives its subscribers.
  Participant* GetParticipant() const { return m_participant; }
  bool IsBuiltin() const { return m_builtin; }

  // Adds a reader (the caller registers its handle).
  void AddReader(std::shared_ptr<Reader> reader);
  // Removes a reader; returns it, or null when it is not one of ours.
  std::shared_ptr<Reader> RemoveReader(const Reader* reader);
  std::shared_ptr<Reader> FindReader(const std::string& name) const;
  std::vector<std::shared_ptr<Reader>> Readers() const;

 private:
  Participant* const m_participant;
  const bool m_builtin;
  mutable std::mutex m_mutex;
  std::vector<std::shared_ptr<Reader>> m_readers;
};

}  // namespace vaduzedi
