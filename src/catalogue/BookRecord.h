#pragma once

#include <QString>

#include <array>

// The eleven descriptive texts of a MainData row, as a lookup reads them from a reply; each may be
// empty, none is ever null. The ISBN, the copies, the entry time and the remark are set by the
// recording itself.
struct BookRecord {
    QString title;           // 名称
    QString author;          // 作者
    QString publisher;       // 出版社
    QString pubDate;         // 出版时间
    QString pages;           // 页数
    QString image;           // 图片
    QString price;           // 价格
    QString keywords;        // 关键词
    QString authorIntro;     // 作者简介
    QString summary;         // 内容简介
    QString classification;  // 中图分类

    // The texts with their MainData columns, in the order a new row sets them.
    std::array<std::pair<QString, QString>, 11> columns() const
    {
        return {{{QStringLiteral("名称"), title},
                 {QStringLiteral("作者"), author},
                 {QStringLiteral("出版社"), publisher},
                 {QStringLiteral("出版时间"), pubDate},
                 {QStringLiteral("页数"), pages},
                 {QStringLiteral("图片"), image},
                 {QStringLiteral("价格"), price},
                 {QStringLiteral("关键词"), keywords},
                 {QStringLiteral("作者简介"), authorIntro},
                 {QStringLiteral("内容简介"), summary},
                 {QStringLiteral("中图分类"), classification}}};
    }
};
