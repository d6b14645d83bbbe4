#pragma once
// A batch of engine commands that one thread fills and then hands over whole: the rendering thread
// applies every command of it between two blocks, so that a change of the whole instrument (a
// preset or a programme, with its cables and curves) is never heard half applied. Its storage is
// allocated once, and touched only as it fills; filling and applying allocate nothing. A message
// is kept as the words it changes from the message before it: the messages of a programme, each
// the same record with a field or two set again, take a word or two each. The batch
// is not shared by itself: the code that hands it from one thread to the other makes the
// hand-over visible to both.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ParamKorvana.h"

class CKorvana;

class CLotCommandes {
 public:
  static constexpr int64_t kCapacite = 1024;
  static constexpr int64_t kCourbesMax = 8;
  static constexpr int64_t kPointsCourbeMax = 255;

  CLotCommandes();
  CLotCommandes(const CLotCommandes&) = delete;
  CLotCommandes& operator=(const CLotCommandes&) = delete;

  // False, with nothing added, when the batch is full.
  bool PousseMessage(const ParamKorvana& message, int64_t code);
  bool PousseConnexion(int64_t sortie, int64_t entree);
  bool PousseDeconnexion(int64_t entree);
  bool PousseCourbe(int64_t tracker, const float* points, int64_t nombre);  // at most kPointsCourbeMax
  // Every note released and the engine restarted (CKorvana::PanicReStart).
  bool PousseRedemarrage();

  int64_t Taille() const { return static_cast<int64_t>(m_commandes.size()); }
  bool EstVide() const { return m_commandes.empty(); }
  // Whether applying it restarts the engine (a preset or a chunk being loaded).
  bool Redemarre() const { return m_redemarre; }
  // Once a whole programme has followed the last restart, nothing before that restart is heard
  // but the cables, which the programme's own were made against: drops the messages, curves and
  // restarts before it, and of each input's cables those before its last disconnection.
  void OublieAvantRedemarrage();
  void Vide();

  // Every command in the order it was added; the batch keeps them until it is emptied.
  void Applique(CKorvana& moteur);

 private:
  enum class TypeCommande : uint8_t { kMessage, kConnexion, kDeconnexion, kCourbe, kRedemarrage };

  struct Commande {
    TypeCommande Type = TypeCommande::kMessage;
    int64_t Code = 0;
    int64_t Sortie = 0;
    int64_t Entree = 0;  // also the tracker of a curve
    int64_t Indice = 0;  // its curve, or the first of its message's words
    int64_t Nombre = 0;  // its curve's points, or its message's words
  };
  // A word of a message that differs from the message before it, and its place in the record.
  static constexpr int64_t kOctetsMot = 8;
  static constexpr int64_t kMotsMessage = sizeof(ParamKorvana) / kOctetsMot;
  struct Mot {
    unsigned char Octets[kOctetsMot];
    int64_t Place;
  };

  bool Ajoute(const Commande& commande);
  // The message's words written over the record of the message before it.
  void Restitue(const Commande& commande, ParamKorvana& message) const;

  // Reserved whole and filled by appending, never beyond what was reserved.
  std::vector<Commande> m_commandes;
  std::vector<Mot> m_mots;
  ParamKorvana m_base;     // the record the first message's words change
  ParamKorvana m_dernier;  // the last message added
  std::unique_ptr<float[]> m_points;
  int64_t m_nbCourbes = 0;
  bool m_redemarre = false;
};
