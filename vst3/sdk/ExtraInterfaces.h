// VST3 interfaces the travesty headers do not declare, in the same style, with their published ids.
#pragma once

#include "travesty/base.h"
#include "travesty/view.h"

#include "travesty/align_push.h"

// IEditController2: knob mode, help and about box.
struct v3_edit_controller2 {
    v3_result(V3_API* set_knob_mode)(void* self, int32_t mode);
    v3_result(V3_API* open_help)(void* self, v3_bool only_check);
    v3_result(V3_API* open_about_box)(void* self, v3_bool only_check);
};
static constexpr const v3_tuid v3_edit_controller2_iid = V3_ID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
struct v3_edit_controller2_cpp : v3_funknown {
    v3_edit_controller2 ctrl2;
};

// IContextMenuTarget: the action behind a host context-menu item.
struct v3_context_menu_target {
    v3_result(V3_API* execute_menu_item)(void* self, int32_t tag);
};
static constexpr const v3_tuid v3_context_menu_target_iid = V3_ID(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);
struct v3_context_menu_target_cpp : v3_funknown {
    v3_context_menu_target target;
};

// IContextMenuItem.
struct v3_context_menu_item {
    v3_str_128 name;
    int32_t tag;
    int32_t flags;
};

// IContextMenu: a menu the host builds for a parameter and pops up.
struct v3_context_menu {
    int32_t(V3_API* get_item_count)(void* self);
    v3_result(V3_API* get_item)(void* self, int32_t index, v3_context_menu_item* item,
                                struct v3_context_menu_target*** target);
    v3_result(V3_API* add_item)(void* self, const v3_context_menu_item* item,
                                struct v3_context_menu_target** target);
    v3_result(V3_API* remove_item)(void* self, const v3_context_menu_item* item,
                                   struct v3_context_menu_target** target);
    v3_result(V3_API* popup)(void* self, int32_t x, int32_t y);
};
static constexpr const v3_tuid v3_context_menu_iid = V3_ID(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
struct v3_context_menu_cpp : v3_funknown {
    v3_context_menu menu;
};

// IComponentHandler3: the host's context menu for a parameter of a view.
struct v3_component_handler3 {
    struct v3_context_menu**(V3_API* create_context_menu)(void* self, struct v3_plugin_view** view,
                                                          const v3_param_id* param_id);
};
static constexpr const v3_tuid v3_component_handler3_iid = V3_ID(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
struct v3_component_handler3_cpp : v3_funknown {
    v3_component_handler3 handler3;
};

#include "travesty/align_pop.h"
