/*
 * Supplies the fixed vocabulary of the generated shop: names, addresses, remarks, and the kinds of
 * goods with their units and price ranges. Accessors hand out spans over constant arrays, and the
 * category functions choose a table by letter. The generator picks entries by position from random
 * draws, so adding, removing or moving one changes the shop that a given seed produces.
 */
#include "shop/ShopWords.h"

namespace pd::bench::words {
namespace {

const char* const kFamily[] = {
    "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴",   "周",   "徐",  "孙", "马", "朱",
    "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢",   "宋",   "唐",  "许", "韩", "冯",
    "邓", "曹", "彭", "曾", "肖", "田", "董", "袁", "潘",   "于",   "蒋",  "蔡", "余", "杜",
    "叶", "程", "苏", "魏", "吕", "丁", "任", "沈", "欧阳", "司马", "诸葛"};

// A given name is one or two entries joined together, so these stay single characters.
const char* const kGiven[] = {
    "伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟",
    "涛", "明", "超", "秀", "霞", "平", "刚", "桂", "英", "华", "建", "文", "辉", "玲",
    "波", "宁", "红", "斌", "宇", "浩", "凯", "俊", "鹏", "琳", "晶", "雪", "颖", "倩",
    "婷", "飞", "鑫", "欣", "佳", "丹", "晨", "阳", "东", "亮", "峰", "燕", "萍", "蕾",
    "梅", "春", "冬", "兰", "海", "江", "山", "松", "志", "国", "庆", "荣", "林", "森"};

// Each entry is used as a printf format with the place name as its one argument. It must contain
// exactly one %s and no other percent sign.
const char* const kCompanies[] = {
    "%s第一中学",   "%s实验小学", "%s人民医院", "%s广告有限公司", "%s婚纱摄影",
    "%s建筑设计院", "%s日报社",   "%s市政府",   "%s师范学院",     "%s电视台",
    "%s房地产公司", "%s旅行社",   "%s印务公司", "%s图文制作中心", "%s装饰工程公司",
    "%s影楼",       "%s机械厂",   "%s纺织厂",   "%s银行支行",     "%s保险公司"};

const char* const kPlaces[] = {"东城", "西城", "南湖", "北山", "金桥", "新华", "红星",
                               "长江", "黄河", "明珠", "春晖", "阳光", "华夏", "中山",
                               "滨江", "青松", "光明", "和平", "建设", "胜利"};

const char* const kStreets[] = {"人民路", "解放路", "中山路",   "建设路", "和平街", "文化路",
                                "新华街", "胜利路", "光明路",   "友谊路", "青年路", "花园街",
                                "朝阳路", "学府路", "滨江大道", "车站路"};

// makePlan hands out indexes 0 to 11, so the list must not shrink below twelve.
const char* const kStaff[] = {"王冲", "李机", "赵电", "孙影", "周红", "吴敏", "郑强", "钱芳",
                              "冯涛", "陈静", "褚亮", "卫东", "蒋丽", "沈波", "韩梅", "杨帆"};

const char* const kLineRemarks[] = {"光面",   "绒面",   "过塑", "加白边", "不裁切",
                                    "按原样", "送相册", "放大", "要底片", "调色"};

// Also used for customer memos. A job keeps its index in an int8_t, which limits the list to 128
// entries.
const char* const kJobRemarks[] = {"老顾客", "电话通知", "周末来取", "单位报销", "要发票"};

// Each row gives the name, the unit, whether fractions can be sold, and the lowest and highest
// normal price in fen. Earlier rows get lower item numbers, which linesOf picks more often.
const ItemKind kFilm[] = {
    {"柯达金200胶卷冲洗", "卷", false, 800, 1500}, {"富士200胶卷冲洗", "卷", false, 800, 1500},
    {"柯尼卡胶卷冲洗", "卷", false, 700, 1200},    {"黑白胶卷冲洗", "卷", false, 1000, 2000},
    {"APS胶卷冲洗", "卷", false, 1200, 2500},      {"胶卷冲扫", "卷", false, 1500, 3000},
    {"同时冲印", "卷", false, 2000, 4500},         {"翻拍底片", "张", false, 300, 800}};

// The unit matters here: linesOf gives rows sold by 张 the large print batches. Rows marked true
// get quantities in tenths.
const ItemKind kDigital[] = {
    {"数码冲印5寸", "张", false, 35, 80},     {"数码冲印6寸", "张", false, 45, 100},
    {"数码冲印7寸", "张", false, 100, 250},   {"数码冲印8寸", "张", false, 200, 500},
    {"数码冲印10寸", "张", false, 400, 1000}, {"数码冲印12寸", "张", false, 600, 1500},
    {"证件照", "组", false, 1000, 3000},      {"喷绘写真", "平方米", true, 2500, 8000},
    {"刻录光盘", "盘", false, 1000, 3000},    {"数码扫描", "兆(MB)", true, 50, 300}};

// With three kinds and four variants, names need a number from the thirteenth item on. In a
// catalogue of 250 the last one carries number 20, since 249 / 3 / 4 = 20.
const ItemKind kReversal[] = {{"反转片冲洗", "卷", false, 2500, 5000},
                              {"反转片扫描", "张", false, 500, 1500},
                              {"反转片装框", "卷", false, 1500, 3000}};

const ItemKind kRetail[] = {
    {"柯达胶卷", "卷", false, 1500, 3500},   {"富士胶卷", "卷", false, 1500, 3500},
    {"电池", "节", false, 200, 1500},        {"相册", "本", false, 1000, 12000},
    {"相框", "个", false, 800, 20000},       {"卡套", "个", false, 50, 300},
    {"存储卡", "张", false, 3000, 30000},    {"读卡器", "个", false, 1500, 6000},
    {"一次性相机", "台", false, 2500, 6000}, {"镜头纸", "盒", false, 300, 1500},
    {"三脚架", "个", false, 5000, 30000},    {"相机包", "个", false, 3000, 25000}};

const ItemKind kServices[] = {
    {"艺术照拍摄", "套", false, 10000, 80000}, {"婚纱照制作", "套", false, 50000, 300000},
    {"照片修复", "张", false, 2000, 10000},    {"过塑", "张", false, 100, 500},
    {"装裱", "平方米", true, 3000, 12000},     {"上门摄影", "小时", true, 10000, 30000},
    {"照片精修", "张", false, 1000, 5000},     {"制作台历", "套", false, 3000, 12000}};

// The empty first variant lets the first pass through the kinds use their plain names.
const char* const kFilmVariants[] = {"", "(加急)", "(套餐)", "(会员)"};
const char* const kDigitalVariants[] = {"", "光面", "绒面", "高光", "(套餐)", "(大批量)"};
const char* const kRetailVariants[] = {"", "(小)", "(中)", "(大)", "(精装)", "(特价)", "(进口)"};
const char* const kServiceVariants[] = {"", "(标准)", "(豪华)", "(套餐)"};

}  // namespace

// The arrays live for the whole run, so callers may keep these spans and the pointers in them.
std::span<const char* const> familyNames() { return kFamily; }
std::span<const char* const> givenNames() { return kGiven; }
std::span<const char* const> companies() { return kCompanies; }
std::span<const char* const> places() { return kPlaces; }
std::span<const char* const> streets() { return kStreets; }
std::span<const char* const> staffNames() { return kStaff; }
std::span<const char* const> lineRemarks() { return kLineRemarks; }
std::span<const char* const> jobRemarks() { return kJobRemarks; }

// The letters must match kLetters in the plan. S has no case of its own and arrives at the
// default, as any unknown letter does.
std::span<const ItemKind> itemKinds(char letter) {
    switch (letter) {
        case 'T':
            return kFilm;
        case 'D':
            return kDigital;
        case 'R':
            return kReversal;
        case 'C':
            return kRetail;
        default:
            return kServices;
    }
}

// Film and reversal film share one list. The lists must not be empty, because makeItems takes a
// remainder by their size.
std::span<const char* const> itemVariants(char letter) {
    switch (letter) {
        case 'T':
        case 'R':
            return kFilmVariants;
        case 'D':
            return kDigitalVariants;
        case 'C':
            return kRetailVariants;
        default:
            return kServiceVariants;
    }
}

// Uses the same fallback as itemKinds, so a letter's text and its goods stay in agreement.
const char* categoryText(char letter) {
    switch (letter) {
        case 'T':
            return "普通胶卷";
        case 'D':
            return "数码冲印";
        case 'R':
            return "反转片";
        case 'C':
            return "零售商品";
        default:
            return "制作";
    }
}

}  // namespace pd::bench::words
