#pragma once
// Partner play: the front door for the shell and the screens. The partner menu and
// the selection screen before a match against a partner, and the way out of them.
#include <cstdint>
#include <string>
#include <string_view>

// The partner menu: the on-line prompt, answered with Y or N.
[[nodiscard]] bool EnterPartnerMenu();                        // false when the prompt cannot be loaded
bool PartnerMenuKey(uint32_t key, int repeat, int leftHand);  // always true

// Y on the partner menu: the link listens, the player is in the waiting list and the
// list is loaded (true); otherwise the failure was heard and partner play is left.
[[nodiscard]] bool EnterPartnerPlay();

// Every timer tick, running or stopped: the peer link's waiting connections and the
// messages cut at the end of a read.
void PartnerLinkTick();

// The selection screen: the waiting list entry by entry, invitations both ways.
void PartnerSelectTick();
bool PartnerSelectKey(uint32_t key, int repeat, int leftHand);  // always true
void AnnounceEntry();
void SpeakEntry();
void StopPartnerSoundsButBackground();

// From the link: the invitation (host), its answer (guest), the control port closed.
struct Invitation;
void InvitationArrived(const Invitation& invitation);
void InvitationAccepted();
void InvitationDeclined();
void InvitationWithdrawn();  // the guest's "2" while this host's question is open
void ControlChannelClosed();
// A connection to the partner ended before the match began: the phrase, then the menu.
void PartnerLostBeforeMatch();

// The guest's connection of the match ports and handshake, then the match; on a
// failure "cant_connect_to_partner" and partner play is left.
void ConnectToPartner(const std::string& login, const std::string& address, const std::string& textA,
                      const std::string& textB);
// Starts the networked match; false (the partner is told "&") when it cannot start.
[[nodiscard]] bool BeginPartnerMatch();
// Every way out of partner play: sounds stopped, the main menu, the link closed.
void LeavePartnerPlay();
// After a network wait: true when partner play was left meanwhile, or when the player
// pressed Escape during it (partner play is left here, and nothing of the abandoned step
// is heard).
[[nodiscard]] bool PartnerWaitAbandoned();

// The networked match's screen and the chat's, for the dispatcher.
void PartnerMatchTick();
bool PartnerMatchKey(uint32_t key, int repeat, int leftHand);  // always true
void PartnerMatchKeyUp(uint32_t key);
// The first tick activates the chat: welcome, chatMode set, the controls shown.
void ChatTick();
// A key-down while chatMode is set that the chat keeps for itself (the rest go to the
// focused box). True for those keys.
[[nodiscard]] bool IsChatKey(uint32_t key);
void ChatKey(uint32_t key);

// The service's wait and remove requests as sent below the base URL, every value
// percent-encoded (the score screen registers the player with them too). The wait
// request keeps the four spaces of its template, sent as %20.
[[nodiscard]] std::string ServiceWaitUrl(std::string_view base, std::string_view login, std::string_view installationId,
                                         std::string_view firstName, std::string_view lastName);
[[nodiscard]] std::string ServiceRemoveUrl(std::string_view base, std::string_view login);

// The program is closing: the link closed (the player leaves the waiting list), every
// sound of partner play, the match's and the chat's released.
void ReleasePartnerPlay();
