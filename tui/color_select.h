// The colour dialog: the 24 colours of the user interface, one palette step
// per key press or per 150 ms of a held click on a sample; OK keeps and
// saves them, CANCEL drops them, DEFAULT restores every factory setting.
#pragma once

void color_select();
