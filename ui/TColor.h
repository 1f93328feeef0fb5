#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <QColor>

// 0x00BBGGRR below 0x80000000; 0x80000000 + n names the desktop's system colour n.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clSilver = 0x00C0C0C0;
inline constexpr TColor clGray = 0x00808080;
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;
inline constexpr TColor clBtnShadow = 0x80000010;
inline constexpr TColor clBtnHighlight = 0x80000014;

// The colour's name as the window description writes it, if it has one.
std::optional<TColor> ColorFromName(std::string_view name);

// The colour to paint with now: system colours follow the application's palette.
QColor ColorToQColor(TColor color);
