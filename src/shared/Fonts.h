#pragma once

#include <QFont>
#include <QStringList>

// The layout's fonts, with the CJK fonts that stand in for them where they are not installed.
inline QFont layoutFont(const QString& family, double points, bool bold = false)
{
    QFont font;
    font.setFamilies({family, QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

inline QFont yaHei(double points, bool bold = false)
{
    return layoutFont(QStringLiteral("微软雅黑"), points, bold);
}

inline QFont simSun(double points, bool bold = false)
{
    return layoutFont(QStringLiteral("宋体"), points, bold);
}
