// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// When the sound output goes away while the program runs (the JACK server
// stops, a card is pulled), the deck plays on without sound; an alert tells
// the person at the deck, once for each loss, why they hear nothing.
void alertWhenTheOutputIsLost();
