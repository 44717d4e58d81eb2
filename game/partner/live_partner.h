#pragma once
// The partner's game known alive through the match: a beat each way on a connection the
// other side only throws away, a game gone silent taken as lost, and the end of the
// partner's connections told from his leaving.

// Bytes of the partner's arrived on one of his connections; beat: on the one he beats on.
void PartnerHeard(bool beat);
// Every tick, running or stopped: this side's beat, the partner's silence, the wait for his
// leave message after a connection of his ended.
void PartnerLiveTick();
// A connection of the match's (port k) ended without a close of this side's.
void PartnerConnectionEnded(int k);
// A new link: nothing heard, nothing ended.
void PartnerLiveReset();
