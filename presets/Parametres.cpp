/*
 * Holds the table that ties each parameter id to its name, its word in the programme record, its
 * kind and its default, and answers questions from it. Ids index the table directly, while names
 * go through a sorted index built on first use. legalValue chooses the limits by kind, so a value
 * read from a text or file can be fitted before it is stored. The table is constant and the index
 * isn't changed once built, so lookups share no changing state.
 */
#include "presets/Parametres.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/BufferAudio.h"
#include "engine/CKorvana.h"

namespace {

// Marks a row whose value isn't one word of the record. The four curves use it: each has 255
// points, reached through ParamProgramme::curveWord instead. Code that calls setWord with a row's
// word must leave these rows out first; setToDefaultV1 does so by testing hasDefault, which is
// false for them.
constexpr int16_t kNoWord = ParameterInfo::kNoWord;

// A row's position is its id, so a row inserted, dropped or moved shifts the ids after it, and the
// numbers at the line ends must follow. The second column is the word in ParamProgramme, at byte 4
// x word: WIDTH_OSC1 has word 9, byte 36, where parametres begins. Words don't follow id order:
// oscillator 1 fills words 9 to 23 from ids 0 to 7, 118, 119 and 178 to 182. Each word from 9 to
// 268 belongs to exactly one row; a word used twice would make two parameters overwrite each
// other. Stored records depend on these words.
constexpr std::array<ParameterInfo, Parametres::kCount> kTable{{
    {"WIDTH_OSC1", 9, ParameterKind::Knob, true, 0.5f},  // 0
    {"FINE_TUNE_OSC1", 10, ParameterKind::Knob, true, 0.5f},  // 1
    {"COARSE_TUNE_OSC1", 11, ParameterKind::Knob, true, 0.5f},  // 2
    {"AMOUNT_FM1_OSC1", 12, ParameterKind::Knob, true, 1.0f},  // 3
    {"AMOUNT_FM2_OSC1", 13, ParameterKind::Knob, true, 0.0f},  // 4
    {"AMOUNT_FM3_OSC1", 14, ParameterKind::Knob, true, 0.0f},  // 5
    {"AMOUNT_FM4_OSC1", 15, ParameterKind::Knob, true, 0.0f},  // 6
    {"AMOUNT_PWM_OSC1", 16, ParameterKind::Knob, true, 0.0f},  // 7
    {"WIDTH_OSC2", 24, ParameterKind::Knob, true, 0.5f},  // 8
    {"FINE_TUNE_OSC2", 25, ParameterKind::Knob, true, 0.5f},  // 9
    {"COARSE_TUNE_OSC2", 26, ParameterKind::Knob, true, 0.5f},  // 10
    {"AMOUNT_FM1_OSC2", 27, ParameterKind::Knob, true, 0.0f},  // 11
    {"AMOUNT_FM2_OSC2", 28, ParameterKind::Knob, true, 0.0f},  // 12
    {"AMOUNT_FM3_OSC2", 29, ParameterKind::Knob, true, 0.0f},  // 13
    {"AMOUNT_FM4_OSC2", 30, ParameterKind::Knob, true, 0.0f},  // 14
    {"AMOUNT_PWM_OSC2", 31, ParameterKind::Knob, true, 0.0f},  // 15
    {"WIDTH_OSC3", 39, ParameterKind::Knob, true, 0.5f},  // 16
    {"FINE_TUNE_OSC3", 40, ParameterKind::Knob, true, 0.5f},  // 17
    {"COARSE_TUNE_OSC3", 41, ParameterKind::Knob, true, 0.5f},  // 18
    {"AMOUNT_FM1_OSC3", 42, ParameterKind::Knob, true, 0.0f},  // 19
    {"AMOUNT_FM2_OSC3", 43, ParameterKind::Knob, true, 0.0f},  // 20
    {"AMOUNT_FM3_OSC3", 44, ParameterKind::Knob, true, 0.0f},  // 21
    {"AMOUNT_FM4_OSC3", 45, ParameterKind::Knob, true, 0.0f},  // 22
    {"AMOUNT_PWM_OSC3", 46, ParameterKind::Knob, true, 0.0f},  // 23
    {"FINE_TUNE_FILTER", 54, ParameterKind::Knob, true, 0.5f},  // 24
    {"COARSE_TUNE_FILTER", 55, ParameterKind::Knob, true, 0.5f},  // 25
    {"RESONANCE_FILTER", 56, ParameterKind::Knob, true, 0.5f},  // 26
    {"NOTCH_FREQ_FILTER", 57, ParameterKind::Knob, true, 0.5f},  // 27
    {"AMOUNT_AUDIO1_FILTER", 58, ParameterKind::Knob, true, 0.0f},  // 28
    {"AMOUNT_AUDIO2_FILTER", 59, ParameterKind::Knob, true, 1.0f},  // 29
    {"AMOUNT_AUDIO3_FILTER", 60, ParameterKind::Knob, true, 0.0f},  // 30
    {"AMOUNT_AUDIO4_FILTER", 61, ParameterKind::Knob, true, 0.0f},  // 31
    {"AMOUNT_AUDIO5_FILTER", 62, ParameterKind::Knob, true, 0.0f},  // 32
    {"AMOUNT_FM1_FILTER", 63, ParameterKind::Knob, true, 0.0f},  // 33
    {"AMOUNT_FM2_FILTER", 64, ParameterKind::Knob, true, 0.0f},  // 34
    {"AMOUNT_FM3_FILTER", 65, ParameterKind::Knob, true, 0.0f},  // 35
    {"ATTACK_ENVELOPPE1", 75, ParameterKind::Knob, true, 0.0f},  // 36
    {"DECAY_ENVELOPPE1", 76, ParameterKind::Knob, true, 0.0f},  // 37
    {"SUSTAIN_ENVELOPPE1", 77, ParameterKind::Knob, true, 1.0f},  // 38
    {"RELEASE_ENVELOPPE1", 78, ParameterKind::Knob, true, 0.0f},  // 39
    {"ATTACK_ENVELOPPE2", 79, ParameterKind::Knob, true, 0.0f},  // 40
    {"RELEASE_ENVELOPPE2", 80, ParameterKind::Knob, true, 0.0f},  // 41
    {"AMOUNT_AUDIO1_VCA", 85, ParameterKind::Knob, true, 1.0f},  // 42
    {"AMOUNT_AUDIO2_VCA", 86, ParameterKind::Knob, true, 0.0f},  // 43
    {"AMOUNT_AM_LIN_VCA", 87, ParameterKind::Knob, true, 0.0f},  // 44
    {"AMOUNT_AM_EXP_VCA", 88, ParameterKind::Knob, true, 1.0f},  // 45
    {"AMOUNT_AUDIO1_MIXER", 95, ParameterKind::Knob, true, 0.0f},  // 46
    {"AMOUNT_AUDIO2_MIXER", 96, ParameterKind::Knob, true, 1.0f},  // 47
    {"AMOUNT_PAN_MIXER", 97, ParameterKind::Knob, true, 0.5f},  // 48
    {"AMOUNT_LEFT_REVERB", 103, ParameterKind::Knob, true, 0.0f},  // 49
    {"AMOUNT_RIGHT_REVERB", 104, ParameterKind::Knob, true, 0.0f},  // 50
    {"AMOUNT_AUDIO_ENV_FOLLOW", 106, ParameterKind::Knob, true, 0.0f},  // 51
    {"AMOUNT_AUDIO1_RINGMOD", 108, ParameterKind::Knob, true, 0.0f},  // 52
    {"AMOUNT_AUDIO2_RINGMOD", 109, ParameterKind::Knob, true, 0.0f},  // 53
    {"CUTOFFF_NOISE", 114, ParameterKind::Knob, true, 0.0f},  // 54
    {"LEVEL_NOISE", 115, ParameterKind::Knob, true, 0.0f},  // 55
    {"LEVEL_SAMPLE_HOLD", 116, ParameterKind::Knob, true, 0.0f},  // 56
    {"RATE_SAMPLE_HOLD", 117, ParameterKind::Knob, true, 0.5f},  // 57
    {"MIXE_1_2_VOLTAGE_PROCESSOR", 124, ParameterKind::Knob, true, 0.0f},  // 58
    {"MIXE_3_4_VOLTAGE_PROCESSOR", 125, ParameterKind::Knob, true, 0.5f},  // 59
    {"MIXE_5_6_VOLTAGE_PROCESSOR", 126, ParameterKind::Knob, true, 0.5f},  // 60
    {"LEVEL_7_VOLTAGE_PROCESSOR", 127, ParameterKind::Knob, true, 0.0f},  // 61
    {"LAG_1_2_VOLTAGE_PROCESSOR", 128, ParameterKind::Knob, true, 0.0f},  // 62
    {"LAG_3_4_VOLTAGE_PROCESSOR", 129, ParameterKind::Knob, true, 0.0f},  // 63
    {"LAG_5_6_VOLTAGE_PROCESSOR", 130, ParameterKind::Knob, true, 0.0f},  // 64
    {"LAG_7_VOLTAGE_PROCESSOR", 131, ParameterKind::Knob, true, 0.0f},  // 65
    {"AMOUNT_AM_1_VOLTAGE_PROCESSOR", 151, ParameterKind::Knob, true, 0.5f},  // 66
    {"AMOUNT_AM_3_VOLTAGE_PROCESSOR", 152, ParameterKind::Knob, true, 0.5f},  // 67
    {"AMOUNT_AM_5_VOLTAGE_PROCESSOR", 153, ParameterKind::Knob, true, 0.5f},  // 68
    {"AMOUNT_AM_7_VOLTAGE_PROCESSOR", 154, ParameterKind::Knob, true, 0.5f},  // 69
    {"AMOUNT_1_TRACKING", 155, ParameterKind::Knob, true, 0.5f},  // 70
    {"AMOUNT_2_TRACKING", 156, ParameterKind::Knob, true, 0.5f},  // 71
    {"AMOUNT_3_TRACKING", 157, ParameterKind::Knob, true, 0.5f},  // 72
    {"AMOUNT_4_TRACKING", 158, ParameterKind::Knob, true, 0.5f},  // 73
    {"SMOOTH_1_TRACKING", 159, ParameterKind::Knob, true, 0.5f},  // 74
    {"SMOOTH_2_TRACKING", 160, ParameterKind::Knob, true, 0.5f},  // 75
    {"SMOOTH_3_TRACKING", 161, ParameterKind::Knob, true, 0.5f},  // 76
    {"SMOOTH_4_TRACKING", 162, ParameterKind::Knob, true, 0.5f},  // 77
    {"FREQ_1_TRACKING", 163, ParameterKind::Knob, true, 0.5f},  // 78
    {"FREQ_2_TRACKING", 164, ParameterKind::Knob, true, 0.5f},  // 79
    {"FREQ_3_TRACKING", 165, ParameterKind::Knob, true, 0.5f},  // 80
    {"FREQ_4_TRACKING", 166, ParameterKind::Knob, true, 0.5f},  // 81
    {"SPEED_LFO", 175, ParameterKind::Knob, true, 0.5f},  // 82
    {"DEPTH_VIBRATO", 176, ParameterKind::Knob, true, 0.5f},  // 83
    {"DELAI_VIBRATO", 177, ParameterKind::Knob, true, 0.5f},  // 84
    {"AMOUNT_AM_LFO", 179, ParameterKind::Knob, true, 0.5f},  // 85
    {"RATE_CHORUS", 182, ParameterKind::Knob, true, 0.5f},  // 86
    {"DEPTH_CHORUS", 183, ParameterKind::Knob, true, 0.5f},  // 87
    {"DRY_WET_CHORUS", 184, ParameterKind::Knob, true, 0.0f},  // 88
    {"FEEDBACK_LEFT_DELAY", 186, ParameterKind::Knob, true, 0.5f},  // 89
    {"FEEDBACK_RIGHT_DELAY", 187, ParameterKind::Knob, true, 0.5f},  // 90
    {"DRY_WET_DELAY", 191, ParameterKind::Knob, true, 0.0f},  // 91
    {"SET_PAS1_SEQUENCEUR", 193, ParameterKind::Knob, true, 0.5f},  // 92
    {"SET_PAS2_SEQUENCEUR", 194, ParameterKind::Knob, true, 0.5f},  // 93
    {"SET_PAS3_SEQUENCEUR", 195, ParameterKind::Knob, true, 0.5f},  // 94
    {"SET_PAS4_SEQUENCEUR", 196, ParameterKind::Knob, true, 0.5f},  // 95
    {"SET_PAS5_SEQUENCEUR", 197, ParameterKind::Knob, true, 0.5f},  // 96
    {"SET_PAS6_SEQUENCEUR", 198, ParameterKind::Knob, true, 0.5f},  // 97
    {"SET_PAS7_SEQUENCEUR", 199, ParameterKind::Knob, true, 0.5f},  // 98
    {"SET_PAS8_SEQUENCEUR", 200, ParameterKind::Knob, true, 0.5f},  // 99
    {"SET_PAS9_SEQUENCEUR", 201, ParameterKind::Knob, true, 0.5f},  // 100
    {"SET_PAS10_SEQUENCEUR", 202, ParameterKind::Knob, true, 0.5f},  // 101
    {"SET_PAS11_SEQUENCEUR", 203, ParameterKind::Knob, true, 0.5f},  // 102
    {"SET_PAS12_SEQUENCEUR", 204, ParameterKind::Knob, true, 0.5f},  // 103
    {"SET_PAS13_SEQUENCEUR", 205, ParameterKind::Knob, true, 0.5f},  // 104
    {"SET_PAS14_SEQUENCEUR", 206, ParameterKind::Knob, true, 0.5f},  // 105
    {"SET_PAS15_SEQUENCEUR", 207, ParameterKind::Knob, true, 0.5f},  // 106
    {"SET_PAS16_SEQUENCEUR", 208, ParameterKind::Knob, true, 0.5f},  // 107
    {"RATE_SEQUENCEUR", 228, ParameterKind::Knob, true, 0.5f},  // 108
    {"AMOUNT_FM_SEQUENCEUR", 229, ParameterKind::Knob, true, 0.0f},  // 109
    {"AMOUNT_PWM_SEQUENCEUR", 230, ParameterKind::Knob, true, 1.0f},  // 110
    {"WIDTH_SEQUENCEUR", 231, ParameterKind::Knob, true, 0.5f},  // 111
    {"PORTAMENTO", 251, ParameterKind::Knob, true, 0.5f},  // 112
    {"AMOUNT_EXTERNAL_AUDIO", 255, ParameterKind::Knob, true, 0.0f},  // 113
    {nullptr, 261, ParameterKind::Knob, true, 0.5f},  // 114
    {nullptr, 262, ParameterKind::Knob, true, 0.0f},  // 115
    {"VOLUME_GENERAL", 265, ParameterKind::Knob, true, 0.5f},  // 116
    {"TUNE_GENERAL", 266, ParameterKind::Knob, true, 0.5f},  // 117
    {"RANGE_OSC1", 17, ParameterKind::FiveWay, true, 0.5f},  // 118
    {"SYNCHRO_OSC1", 18, ParameterKind::Switch, true, 0.0f},  // 119
    {"RANGE_OSC2", 32, ParameterKind::FiveWay, true, 0.5f},  // 120
    {"SYNCHRO_OSC2", 33, ParameterKind::Switch, true, 0.0f},  // 121
    {"RANGE_OSC3", 47, ParameterKind::FiveWay, true, 0.5f},  // 122
    {"SYNCHRO_OSC3", 48, ParameterKind::Switch, true, 0.0f},  // 123
    {"TYPE_FILTER", 66, ParameterKind::FiveWay, true, 0.0f},  // 124
    {"START_ENVELOPPES", 81, ParameterKind::Switch, true, 0.0f},  // 125
    {"CHOIX_TRIGG_ENVELOPPES", 82, ParameterKind::Switch, true, 0.0f},  // 126
    {"SELECT_DC_RINGMOD", 110, ParameterKind::Switch, true, 0.0f},  // 127
    {"SELECT_HQ_RINGMOD", 111, ParameterKind::Switch, true, 0.0f},  // 128
    {"LINK_3_4_VOLTAGE_PROCESSOR", 132, ParameterKind::Switch, true, 0.0f},  // 129
    {"LINK_5_6_VOLTAGE_PROCESSOR", 133, ParameterKind::Switch, true, 0.0f},  // 130
    {"LINK_7_VOLTAGE_PROCESSOR", 134, ParameterKind::Switch, true, 0.0f},  // 131
    {"INV_1_2_VOLTAGE_PROCESSOR", 135, ParameterKind::Switch, true, 0.0f},  // 132
    {"INV_3_4_VOLTAGE_PROCESSOR", 136, ParameterKind::Switch, true, 0.0f},  // 133
    {"INV_5_6_VOLTAGE_PROCESSOR", 137, ParameterKind::Switch, true, 0.0f},  // 134
    {"INV_7_VOLTAGE_PROCESSOR", 138, ParameterKind::Switch, true, 0.0f},  // 135
    {"TIME_LEFT_DELAY", 188, ParameterKind::Knob, true, 0.5f},  // 136
    {"TIME_RIGHT_DELAY", 189, ParameterKind::Knob, true, 0.5f},  // 137
    {"SYNCHRO_DELAY", 190, ParameterKind::Switch, true, 0.0f},  // 138
    {"ON_DELAY", 192, ParameterKind::Switch, true, 0.0f},  // 139
    {"ON_CHORUS", 185, ParameterKind::Switch, true, 0.0f},  // 140
    {"SYNCHRO_LFO", 178, ParameterKind::Switch, true, 0.0f},  // 141
    {"SYNCHRO_SAMPLE_HOLD", 118, ParameterKind::Switch, true, 0.0f},  // 142
    {"SYNCHRO_1_TRACKING", 167, ParameterKind::Switch, true, 0.0f},  // 143
    {"SYNCHRO_2_TRACKING", 168, ParameterKind::Switch, true, 0.0f},  // 144
    {"SYNCHRO_3_TRACKING", 169, ParameterKind::Switch, true, 0.0f},  // 145
    {"SYNCHRO_4_TRACKING", 170, ParameterKind::Switch, true, 0.0f},  // 146
    {"SWITCH_PAS1_SEQUENCEUR", 211, ParameterKind::ThreeWay, true, 0.0f},  // 147
    {"SWITCH_PAS2_SEQUENCEUR", 212, ParameterKind::ThreeWay, true, 0.0f},  // 148
    {"SWITCH_PAS3_SEQUENCEUR", 213, ParameterKind::ThreeWay, true, 0.0f},  // 149
    {"SWITCH_PAS4_SEQUENCEUR", 214, ParameterKind::ThreeWay, true, 0.0f},  // 150
    {"SWITCH_PAS5_SEQUENCEUR", 215, ParameterKind::ThreeWay, true, 0.0f},  // 151
    {"SWITCH_PAS6_SEQUENCEUR", 216, ParameterKind::ThreeWay, true, 0.0f},  // 152
    {"SWITCH_PAS7_SEQUENCEUR", 217, ParameterKind::ThreeWay, true, 0.0f},  // 153
    {"SWITCH_PAS8_SEQUENCEUR", 218, ParameterKind::ThreeWay, true, 0.0f},  // 154
    {"SWITCH_PAS9_SEQUENCEUR", 219, ParameterKind::ThreeWay, true, 0.0f},  // 155
    {"SWITCH_PAS10_SEQUENCEUR", 220, ParameterKind::ThreeWay, true, 0.0f},  // 156
    {"SWITCH_PAS11_SEQUENCEUR", 221, ParameterKind::ThreeWay, true, 0.0f},  // 157
    {"SWITCH_PAS12_SEQUENCEUR", 222, ParameterKind::ThreeWay, true, 0.0f},  // 158
    {"SWITCH_PAS13_SEQUENCEUR", 223, ParameterKind::ThreeWay, true, 0.0f},  // 159
    {"SWITCH_PAS14_SEQUENCEUR", 224, ParameterKind::ThreeWay, true, 0.0f},  // 160
    {"SWITCH_PAS15_SEQUENCEUR", 225, ParameterKind::ThreeWay, true, 0.0f},  // 161
    {"SWITCH_PAS16_SEQUENCEUR", 226, ParameterKind::ThreeWay, true, 0.0f},  // 162
    {"SELECT_16_SEQUENCEUR", 209, ParameterKind::Switch, true, 0.0f},  // 163
    {"SELECT_RANDOM_SEQUENCEUR", 210, ParameterKind::Switch, true, 0.0f},  // 164
    {"SYNCHRO_SEQUENCEUR", 227, ParameterKind::Switch, true, 0.0f},  // 165
    {nullptr, 232, ParameterKind::Switch, true, 0.0f},  // 166
    {nullptr, 233, ParameterKind::Switch, true, 0.0f},  // 167
    {nullptr, 234, ParameterKind::Switch, true, 0.0f},  // 168
    {"SKIP_RESET_SEQUENCEUR", 235, ParameterKind::ThreeWay, true, 0.0f},  // 169
    {"SEQ_START", 236, ParameterKind::Switch, true, 1.0f},  // 170
    {"VOICE_DETUNE", 247, ParameterKind::Knob, true, 0.0f},  // 171
    {"KEYBOARD_HOLD", 250, ParameterKind::Switch, true, 0.0f},  // 172
    {nullptr, 252, ParameterKind::Switch, true, 0.0f},  // 173
    {"PORTAMENTO_ON", 253, ParameterKind::Switch, true, 0.0f},  // 174
    {"LEGATO_ON", 254, ParameterKind::Switch, true, 0.0f},  // 175
    {nullptr, 264, ParameterKind::Switch, true, 0.0f},  // 176
    {"COARSE_BENDER_OSC", 263, ParameterKind::Knob, true, 0.0f},  // 177
    {"IN_FM1_OSC1", 19, ParameterKind::Cable, true, -1.0f},  // 178
    {"IN_FM2_OSC1", 20, ParameterKind::Cable, true, -1.0f},  // 179
    {"IN_FM3_OSC1", 21, ParameterKind::Cable, true, -1.0f},  // 180
    {"IN_FM4_OSC1", 22, ParameterKind::Cable, true, -1.0f},  // 181
    {"IN_PWM_OSC1", 23, ParameterKind::Cable, true, -1.0f},  // 182
    {"IN_FM1_OSC2", 34, ParameterKind::Cable, true, -1.0f},  // 183
    {"IN_FM2_OSC2", 35, ParameterKind::Cable, true, -1.0f},  // 184
    {"IN_FM3_OSC2", 36, ParameterKind::Cable, true, -1.0f},  // 185
    {"IN_FM4_OSC2", 37, ParameterKind::Cable, true, -1.0f},  // 186
    {"IN_PWM_OSC2", 38, ParameterKind::Cable, true, -1.0f},  // 187
    {"IN_FM1_OSC3", 49, ParameterKind::Cable, true, -1.0f},  // 188
    {"IN_FM2_OSC3", 50, ParameterKind::Cable, true, -1.0f},  // 189
    {"IN_FM3_OSC3", 51, ParameterKind::Cable, true, -1.0f},  // 190
    {"IN_FM4_OSC3", 52, ParameterKind::Cable, true, -1.0f},  // 191
    {"IN_PWM_OSC3", 53, ParameterKind::Cable, true, -1.0f},  // 192
    {"IN_AUDIO1_FILTER", 67, ParameterKind::Cable, true, -1.0f},  // 193
    {"IN_AUDIO2_FILTER", 68, ParameterKind::Cable, true, -1.0f},  // 194
    {"IN_AUDIO3_FILTER", 69, ParameterKind::Cable, true, -1.0f},  // 195
    {"IN_AUDIO4_FILTER", 70, ParameterKind::Cable, true, -1.0f},  // 196
    {"IN_AUDIO5_FILTER", 71, ParameterKind::Cable, true, -1.0f},  // 197
    {"IN_FM1_FILTER", 72, ParameterKind::Cable, true, -1.0f},  // 198
    {"IN_FM2_FILTER", 73, ParameterKind::Cable, true, -1.0f},  // 199
    {"IN_FM3_FILTER", 74, ParameterKind::Cable, true, -1.0f},  // 200
    {"IN_TRIGG_ENVELOPPE_ADSR", 83, ParameterKind::Cable, true, -1.0f},  // 201
    {"IN_TRIGG_ENVELOPPE_ALL", 84, ParameterKind::Cable, true, -1.0f},  // 202
    {"IN_AUDIO1_VCA", 89, ParameterKind::Cable, true, -1.0f},  // 203
    {"IN_AUDIO2_VCA", 90, ParameterKind::Cable, true, -1.0f},  // 204
    {"IN_AM_LIN_VCA", 91, ParameterKind::Cable, true, -1.0f},  // 205
    {"IN_AM_EXP_VCA", 92, ParameterKind::Cable, true, -1.0f},  // 206
    {"MODE_AM1_VCA", 93, ParameterKind::Switch, true, 0.0f},  // 207
    {"MODE_AM2_VCA", 94, ParameterKind::Switch, true, 1.0f},  // 208
    {"IN_AUDIO1_MIXER", 98, ParameterKind::Cable, true, -1.0f},  // 209
    {"IN_AUDIO2_MIXER", 99, ParameterKind::Cable, true, -1.0f},  // 210
    {"IN_LEFT_MIXER", 100, ParameterKind::Cable, true, -1.0f},  // 211
    {"IN_RIGHT_MIXER", 101, ParameterKind::Cable, true, -1.0f},  // 212
    {"IN_PAN_MIXER", 102, ParameterKind::Cable, true, -1.0f},  // 213
    {"IN_AUDIO_REVERB", 105, ParameterKind::Cable, true, -1.0f},  // 214
    {"IN_AUDIO_ENV_FOLLOW", 107, ParameterKind::Cable, true, -1.0f},  // 215
    {"IN_AUDIO1_RINGMOD", 112, ParameterKind::Cable, true, -1.0f},  // 216
    {"IN_AUDIO2_RINGMOD", 113, ParameterKind::Cable, true, -1.0f},  // 217
    {"IN_AUDIO_SAMPLE_HOLD", 119, ParameterKind::Cable, true, -1.0f},  // 218
    {"IN_CLOCK_SAMPLE_HOLD", 120, ParameterKind::Cable, true, -1.0f},  // 219
    {"IN_A_ELECT_SWITCH", 121, ParameterKind::Cable, true, -1.0f},  // 220
    {"IN_B_ELECT_SWITCH", 122, ParameterKind::Cable, true, -1.0f},  // 221
    {"IN_CLK_ELECT_SWITCH", 123, ParameterKind::Cable, true, -1.0f},  // 222
    {"IN_1_VOLTAGE_PROCESSOR", 139, ParameterKind::Cable, true, -1.0f},  // 223
    {"IN_2_VOLTAGE_PROCESSOR", 140, ParameterKind::Cable, true, -1.0f},  // 224
    {"IN_3_VOLTAGE_PROCESSOR", 141, ParameterKind::Cable, true, -1.0f},  // 225
    {"IN_4_VOLTAGE_PROCESSOR", 142, ParameterKind::Cable, true, -1.0f},  // 226
    {"IN_5_VOLTAGE_PROCESSOR", 143, ParameterKind::Cable, true, -1.0f},  // 227
    {"IN_6_VOLTAGE_PROCESSOR", 144, ParameterKind::Cable, true, -1.0f},  // 228
    {"IN_7_VOLTAGE_PROCESSOR", 145, ParameterKind::Cable, true, -1.0f},  // 229
    {"IN_8_VOLTAGE_PROCESSOR", 146, ParameterKind::Cable, true, -1.0f},  // 230
    {"IN_AM_1_VOLTAGE_PROCESSOR", 147, ParameterKind::Cable, true, -1.0f},  // 231
    {"IN_AM_3_VOLTAGE_PROCESSOR", 148, ParameterKind::Cable, true, -1.0f},  // 232
    {"IN_AM_5_VOLTAGE_PROCESSOR", 149, ParameterKind::Cable, true, -1.0f},  // 233
    {"IN_AM_7_VOLTAGE_PROCESSOR", 150, ParameterKind::Cable, true, -1.0f},  // 234
    {"IN_1_TRACKING", 171, ParameterKind::Cable, true, -1.0f},  // 235
    {"IN_2_TRACKING", 172, ParameterKind::Cable, true, -1.0f},  // 236
    {"IN_3_TRACKING", 173, ParameterKind::Cable, true, -1.0f},  // 237
    {"IN_4_TRACKING", 174, ParameterKind::Cable, true, -1.0f},  // 238
    {"IN_EXTERNE_VIBRATO", 180, ParameterKind::Cable, true, -1.0f},  // 239
    {"IN_AM_LFO", 181, ParameterKind::Cable, true, -1.0f},  // 240
    {"IN_KEYBOARD_SEQUENCEUR", 237, ParameterKind::Cable, true, -1.0f},  // 241
    {"IN_CLOCK_FM_SEQUENCEUR", 238, ParameterKind::Cable, true, -1.0f},  // 242
    {"IN_CLOCK_PWM_SEQUENCEUR", 239, ParameterKind::Cable, true, -1.0f},  // 243
    {"IN_A_SEQUENCEUR", 240, ParameterKind::Cable, true, -1.0f},  // 244
    {"IN_B_SEQUENCEUR", 241, ParameterKind::Cable, true, -1.0f},  // 245
    {"IN_TRIGG_ON_SEQUENCEUR", 242, ParameterKind::Cable, true, -1.0f},  // 246
    {"IN_TRIGG_OFF_SEQUENCEUR", 243, ParameterKind::Cable, true, -1.0f},  // 247
    {"IN_TRIGG_ON_OFF_SEQUENCEUR", 244, ParameterKind::Cable, true, -1.0f},  // 248
    {"IN_TRIGG_STEP_SEQUENCEUR", 245, ParameterKind::Cable, true, -1.0f},  // 249
    {"IN_TRIGG_RESET_SEQUENCEUR", 246, ParameterKind::Cable, true, -1.0f},  // 250
    {"IN_TRIGG_PORTAMENTO", 256, ParameterKind::Cable, true, -1.0f},  // 251
    {"IN_LATCH_KEYBOARD", 257, ParameterKind::Cable, true, -1.0f},  // 252
    {"MONO_UNI_POLY", 248, ParameterKind::ThreeWay, true, 1.0f},  // 253
    {"NBR_VOICES", 249, ParameterKind::Voices, true, 0.09375f},  // 254
    {"KEYB_AUTO_REPEAT", 267, ParameterKind::ThreeWay, true, 0.5f},  // 255
    {"FICHIER_MENU", 258, ParameterKind::Selector, false, 0.0f},  // 256
    {"BANQUE_MENU", 259, ParameterKind::Selector, false, 0.0f},  // 257
    {"INSTRUMENT_MENU", 260, ParameterKind::Selector, false, 0.0f},  // 258
    {"COURBE1_TRACKING", kNoWord, ParameterKind::Curve, false, 0.0f},  // 259
    {"COURBE2_TRACKING", kNoWord, ParameterKind::Curve, false, 0.0f},  // 260
    {"COURBE3_TRACKING", kNoWord, ParameterKind::Curve, false, 0.0f},  // 261
    {"COURBE4_TRACKING", kNoWord, ParameterKind::Curve, false, 0.0f},  // 262
    {"TRAPPE_EFFETS", 268, ParameterKind::Switch, true, 0.0f},  // 263
    {nullptr, 1317, ParameterKind::Channel, false, 0.0f},  // 264
}};

}  // namespace

// Does no range check: id must lie in 0..kCount-1, and a negative one would turn into a huge
// index. legalValue tests isValidId first, and setToDefaultV1 loops over valid ids only. The
// reference points into the constant table, so it stays valid for the life of the process and
// callers may keep it.
const ParameterInfo& Parametres::info(int id) { return kTable[static_cast<size_t>(id)]; }

std::optional<float> Parametres::legalValue(int id, float value) {
  // Must come before the clamps. Every comparison with NaN is false, so std::clamp would hand NaN
  // back as if it were in range, and infinity would quietly become the upper limit. The NaN that
  // LeadingNumber::Float gives for a number beyond a float's range therefore ends here as none.
  if (!std::isfinite(value)) return std::nullopt;
  // An id outside the table has no kind and so no limits; its finite value passes unchanged. The
  // test also guards the call to info below, which would otherwise read outside the table.
  if (!isValidId(id)) return value;
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a new ParameterKind is added. Each case returns, and none falls through into another
  // group's limits.
  switch (info(id).kind) {
    // These kinds share the normalised range 0 to 1, however many positions the control has. A
    // stepped control is stored as a fraction too: the RANGE rows, which are FiveWay, default to
    // 0.5, the middle of the range.
    case ParameterKind::Knob:
    case ParameterKind::Switch:
    case ParameterKind::ThreeWay:
    case ParameterKind::FiveWay:
    case ParameterKind::Selector:
      return std::clamp(value, 0.0f, 1.0f);
    // A cable's value is a number on the engine's scale of outputs, not a fraction, so it can't
    // share the 0 to 1 clamp: that would turn output 7 into 1. The lower limit is kCableBypass,
    // itself a legal value, and the upper is one less than kNbSorties, so the range follows the
    // engine when outputs are added. A number too high becomes the last output, not a bypass. The
    // Cable rows of the table all default to -1.
    case ParameterKind::Cable:
      return std::clamp(value, static_cast<float>(kCableBypass), static_cast<float>(CKorvana::kNbSorties - 1));
    // The limit comes from the engine's voice maximum, so it moves when that constant does. Like a
    // cable, this value may exceed 1, and a 0 to 1 clamp would lose it. The lowest value is 0 and
    // the highest kNbVoixMax - 1; fractions in between are kept.
    case ParameterKind::Voices:
      return std::clamp(value, 0.0f, static_cast<float>(Moteur::kNbVoixMax - 1));
    // Unlike the other limited kinds, a channel out of range isn't moved to the nearest limit but
    // becomes kMidiChannelAll, so a bad number never selects the last channel by accident.
    case ParameterKind::Channel:
      // The upper test is "less than last + 1", not "at most last", so a fraction above the last
      // channel, such as last + 0.5, is still accepted and truncates to the last channel. From
      // last + 1 upwards the result is kMidiChannelAll.
      return value >= static_cast<float>(kMidiChannelAll) && value < static_cast<float>(kMidiChannelLast + 1)
                 ? value
                 : static_cast<float>(kMidiChannelAll);
    // Curve rows have no limits here; any finite number passes as given, negative ones included.
    case ParameterKind::Curve:
      return value;
  }
  // Reached only if kind holds a value outside the listed enumerators; the number then passes
  // unlimited, as for an unknown id.
  return value;
}

// Finds a parameter's id from its exact name; upper and lower case differ, and a part of a name
// doesn't match. None means no row has that name. Eight rows have no name at all, ids 114, 115,
// 166 to 168, 173, 176 and 264, and can be reached only by id. The curves and menu selectors do
// have names and are found, though they have no default.
std::optional<int> Parametres::findByName(std::string_view name) {
  // Sorted by name once: a patch text looks up every line's name, twice, for each instance.
  using Entry = std::pair<std::string_view, int>;
  // Initialising a local static is thread-safe in C++, so several instances may make the first
  // call at once: one builds the index and the others wait. Afterwards it is only read, and needs
  // no lock. The string_views in it point at the table's string literals, which outlive it, so no
  // name is copied.
  static const std::vector<Entry> byName = [] {
    std::vector<Entry> entries;
    for (int id = 0; id < kCount; ++id) {
      const char* entryName = kTable[static_cast<size_t>(id)].name;
      // The null test has to come first: making a string_view from a null pointer is undefined.
      // Leaving the nameless rows out also means that an empty search text matches none of them.
      if (entryName != nullptr) entries.emplace_back(entryName, id);
    }
    // Pairs compare by name first, then by id, in plain byte order. The search below relies on the
    // same order, so the two must change together. With the 257 named rows a search takes at most
    // 9 comparisons instead of a walk through the table.
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  // The key carries -1, lower than any id, so it sorts just before an entry of the same name and
  // lower_bound lands on that entry. For "ON_DELAY" the key {"ON_DELAY", -1} stops at {"ON_DELAY",
  // 139}, and 139 is returned. With a large number in place of -1 the search would step past the
  // match. Were two rows ever to share a name, the lower id would win.
  const auto found = std::lower_bound(byName.begin(), byName.end(), Entry{name, -1});
  // lower_bound gives the first entry not below the key, which needn't be a match. "TUNE" stops at
  // TUNE_GENERAL and fails the name test; "ZZZ" sorts after the last name, so the end test must
  // come first, before found is dereferenced.
  if (found == byName.end() || found->first != name) return std::nullopt;
  return found->second;
}
