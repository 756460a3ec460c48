/*
 * Builds a constant table that pairs GameFn identifiers with wrappers around the C++ functions
 * that implement them, and hands the table out as a read-only span. The functions themselves come
 * from the included headers: the sample table, the DPMI and VDS services, the DMA buffers, the
 * loading of drivers, the calls into them and the hardware detection. No routine is called while
 * the table is built; an entry only holds a wrapper's address. The timer routines are bound
 * separately, by sos_timer_bindings. Code elsewhere in the library names a routine by its GameFn
 * identifier, so an entry here ties such an identifier to its implementation.
 */
#include "game/sosdriver/sosdriver_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/sosdriver/dma_buffers.h"
#include "game/sosdriver/dpmi_services.h"
#include "game/sosdriver/driver_calls.h"
#include "game/sosdriver/driver_files.h"
#include "game/sosdriver/hardware_detection.h"
#include "game/sosdriver/sample_table.h"
#include "game/sosdriver/vds_services.h"

namespace {

// Each entry names its routine twice, once as the identifier and once as the template argument of
// game_function. The wrappers share one pointer type whatever the signature of the function
// inside, so the compiler accepts an entry whose two names differ, and the identifier would then
// lead to the wrong routine. Keep both names equal when adding or copying a line. The array takes
// its length from the initialiser, so no count needs updating. These entries leave the return
// frame of game_function at its default, whereas the timer table picks another frame for routines
// entered by a far call or an interrupt.
constexpr std::array kSosDriverBindings = {
    GameBinding{GameFn::sos_sample_api_begin, &game_function<&sos_sample_api_begin>},
    GameBinding{GameFn::sos_get_driver_word, &game_function<&sos_get_driver_word>},
    GameBinding{GameFn::sos_set_setting_a, &game_function<&sos_set_setting_a>},
    GameBinding{GameFn::sos_get_setting_a, &game_function<&sos_get_setting_a>},
    GameBinding{GameFn::sos_set_setting_b, &game_function<&sos_set_setting_b>},
    GameBinding{GameFn::sos_get_setting_b, &game_function<&sos_get_setting_b>},
    GameBinding{GameFn::sos_get_setting_c, &game_function<&sos_get_setting_c>},
    GameBinding{GameFn::sos_get_setting_e, &game_function<&sos_get_setting_e>},
    GameBinding{GameFn::sos_set_setting_f, &game_function<&sos_set_setting_f>},
    GameBinding{GameFn::sos_get_setting_f, &game_function<&sos_get_setting_f>},
    GameBinding{GameFn::sos_set_setting_d, &game_function<&sos_set_setting_d>},
    GameBinding{GameFn::sos_get_setting_d, &game_function<&sos_get_setting_d>},
    GameBinding{GameFn::sos_get_sample_id, &game_function<&sos_get_sample_id>},
    GameBinding{GameFn::sos_find_sample_by_id, &game_function<&sos_find_sample_by_id>},
    GameBinding{GameFn::sos_sample_api_end, &game_function<&sos_sample_api_end>},
    GameBinding{GameFn::sos_sample_is_active, &game_function<&sos_sample_is_active>},
    GameBinding{GameFn::sos_fill_sample_row, &game_function<&sos_fill_sample_row>},
    GameBinding{GameFn::sos_table_entry, &game_function<&sos_table_entry>},
    GameBinding{GameFn::dpmi_alloc_block, &game_function<&dpmi_alloc_block>},
    GameBinding{GameFn::dpmi_free_block, &game_function<&dpmi_free_block>},
    GameBinding{GameFn::dpmi_code_alias, &game_function<&dpmi_code_alias>},
    GameBinding{GameFn::dpmi_alloc_dos_linear, &game_function<&dpmi_alloc_dos_linear>},
    GameBinding{GameFn::dpmi_free_dos, &game_function<&dpmi_free_dos>},
    GameBinding{GameFn::check_windows_31, &game_function<&check_windows_31>},
    GameBinding{GameFn::vds_disable_dma_remap, &game_function<&vds_disable_dma_remap>},
    GameBinding{GameFn::vds_enable_dma_remap, &game_function<&vds_enable_dma_remap>},
    GameBinding{GameFn::dpmi_largest_free_block, &game_function<&dpmi_largest_free_block>},
    GameBinding{GameFn::query_windows_mode, &game_function<&query_windows_mode>},
    GameBinding{GameFn::dpmi_alloc_dos, &game_function<&dpmi_alloc_dos>},
    GameBinding{GameFn::dpmi_free_dos_block, &game_function<&dpmi_free_dos_block>},
    GameBinding{GameFn::vds_request_buffer, &game_function<&vds_request_buffer>},
    GameBinding{GameFn::vds_release_buffer, &game_function<&vds_release_buffer>},
    GameBinding{GameFn::dpmi_map_physical_selector, &game_function<&dpmi_map_physical_selector>},
    GameBinding{GameFn::dpmi_free_selector, &game_function<&dpmi_free_selector>},
    GameBinding{GameFn::alloc_dma_buffer, &game_function<&alloc_dma_buffer>},
    GameBinding{GameFn::vds_alloc_dma_buffer, &game_function<&vds_alloc_dma_buffer>},
    GameBinding{GameFn::free_dma_buffer, &game_function<&free_dma_buffer>},
    GameBinding{GameFn::sos_load_driver, &game_function<&sos_load_driver>},
    GameBinding{GameFn::sos_unload_driver, &game_function<&sos_unload_driver>},
    GameBinding{GameFn::sos_load_aux_driver, &game_function<&sos_load_aux_driver>},
    GameBinding{GameFn::sos_unload_aux_driver, &game_function<&sos_unload_aux_driver>},
    GameBinding{GameFn::sos_return_zero, &game_function<&sos_return_zero>},
    GameBinding{GameFn::sos_count_active_samples, &game_function<&sos_count_active_samples>},
    GameBinding{GameFn::sos_set_driver_value, &game_function<&sos_set_driver_value>},
    GameBinding{GameFn::sos_driver_copy_record_8, &game_function<&sos_driver_copy_record_8>},
    GameBinding{GameFn::sos_driver_get_caps_8, &game_function<&sos_driver_get_caps_8>},
    GameBinding{GameFn::sos_driver_call_5, &game_function<&sos_driver_call_5>},
    GameBinding{GameFn::sos_driver_detect, &game_function<&sos_driver_detect>},
    GameBinding{GameFn::sos_driver_query_settings, &game_function<&sos_driver_query_settings>},
    GameBinding{GameFn::sos_driver_get_caps, &game_function<&sos_driver_get_caps>},
    GameBinding{GameFn::sos_driver_verify_settings, &game_function<&sos_driver_verify_settings>},
    GameBinding{GameFn::sos_driver_call_1, &game_function<&sos_driver_call_1>},
    GameBinding{GameFn::sos_driver_call_10, &game_function<&sos_driver_call_10>},
    GameBinding{GameFn::sos_driver_call_0_ext, &game_function<&sos_driver_call_0_ext>},
    GameBinding{GameFn::sos_driver_call_4_ext, &game_function<&sos_driver_call_4_ext>},
    GameBinding{GameFn::sos_driver_call_2_ext, &game_function<&sos_driver_call_2_ext>},
    GameBinding{GameFn::sos_driver_call_3_bx8, &game_function<&sos_driver_call_3_bx8>},
    GameBinding{GameFn::sos_driver_get_env_tables, &game_function<&sos_driver_get_env_tables>},
    GameBinding{GameFn::sos_driver_env_name, &game_function<&sos_driver_env_name>},
    GameBinding{GameFn::sos_driver_set_env_value, &game_function<&sos_driver_set_env_value>},
    GameBinding{GameFn::sos_driver_link, &game_function<&sos_driver_link>},
    GameBinding{GameFn::sos_detect_open, &game_function<&sos_detect_open>},
    GameBinding{GameFn::sos_detect_close, &game_function<&sos_detect_close>},
    GameBinding{GameFn::sos_detect_find_hardware, &game_function<&sos_detect_find_hardware>},
    GameBinding{GameFn::sos_detect_get_caps, &game_function<&sos_detect_get_caps>},
    GameBinding{GameFn::sos_detect_find_first, &game_function<&sos_detect_find_first>},
    GameBinding{GameFn::sos_detect_find_next, &game_function<&sos_detect_find_next>},
    GameBinding{GameFn::sos_detect_get_settings, &game_function<&sos_detect_get_settings>},
    GameBinding{GameFn::sos_detect_verify_settings, &game_function<&sos_detect_verify_settings>},
};

}  // namespace

// The span is only a pointer and a length over the array, so nothing is copied. It stays valid for
// the whole run because the array is a namespace-scope constant with static storage. It is also a
// compile-time constant, so the entries are complete even when this is called during the start-up
// of other static objects. The array sits in the unnamed namespace, which makes this function the
// way for other source files to reach it, and the const element type keeps callers from replacing
// an entry.
std::span<const GameBinding> sosdriver_bindings() { return kSosDriverBindings; }
