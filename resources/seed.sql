-- Rows the order database starts with. :today is bound to the day the database is made.

-- No merge number given yet.
INSERT INTO tb_qsxhb (qsxh) VALUES (0);

-- Register the context-menu entry at the first start.
INSERT INTO szb (mm) VALUES ('1');

-- A new database counts as backed up on the day it is made.
INSERT INTO tb_rqb (rq) VALUES (:today);

-- The built-in default shop, with an empty sender record that initialisation keeps.
INSERT INTO tb_dpb (dpmc) VALUES ('我的店铺');
INSERT INTO tb_fhrxxb (tbyhm, dwmc) VALUES ('我的店铺', '我的店铺');

-- Couriers: the marketplace's names, which captures store and automatic shipping
-- recognises (and which waybill printing writes back), then the default courier's names.
INSERT INTO tb_kdmcb (kdmc) VALUES ('申通E物流');
INSERT INTO tb_kdmcb (kdmc) VALUES ('圆通速递');
INSERT INTO tb_kdmcb (kdmc) VALUES ('中通速递');
INSERT INTO tb_kdmcb (kdmc) VALUES ('韵达快运');
INSERT INTO tb_kdmcb (kdmc) VALUES ('顺丰速运');
INSERT INTO tb_kdmcb (kdmc) VALUES ('EMS');
INSERT INTO tb_kdmcb (kdmc) VALUES ('E邮宝');
INSERT INTO tb_kdmcb (kdmc) VALUES ('汇通快运');
INSERT INTO tb_kdmcb (kdmc) VALUES ('宅急送');
INSERT INTO tb_kdmcb (kdmc) VALUES ('天天快递');
INSERT INTO tb_kdmcb (kdmc) VALUES ('邮政包裹快递');
INSERT INTO tb_kdmcb (kdmc) VALUES ('邮政平邮');
INSERT INTO tb_kdmcb (kdmc) VALUES ('一统快递');
INSERT INTO tb_kdmcb (kdmc) VALUES ('UPS快递');
INSERT INTO tb_kdmcb (kdmc) VALUES ('CCES');
INSERT INTO tb_kdmcb (kdmc) VALUES ('德邦物流');
INSERT INTO tb_kdmcb (kdmc) VALUES ('佳吉快运');
INSERT INTO tb_kdmcb (kdmc) VALUES ('联邦快递');
INSERT INTO tb_kdmcb (kdmc) VALUES ('星晨急便');
INSERT INTO tb_kdmcb (kdmc) VALUES ('一邦速递');
INSERT INTO tb_kdmcb (kdmc) VALUES ('中铁快运');
INSERT INTO tb_kdmcb (kdmc) VALUES ('亚风');
INSERT INTO tb_kdmcb (kdmc) VALUES ('全一');
INSERT INTO tb_kdmcb (kdmc) VALUES ('龙邦');
INSERT INTO tb_kdmcb (kdmc) VALUES ('长宇');
INSERT INTO tb_kdmcb (kdmc) VALUES ('大田');
INSERT INTO tb_kdmcb (kdmc) VALUES ('长发');
INSERT INTO tb_kdmcb (kdmc) VALUES ('安得');
INSERT INTO tb_kdmcb (kdmc) VALUES ('申通09');
INSERT INTO tb_kdmcb (kdmc) VALUES ('顺丰');

-- Order status texts, as the marketplaces show them.
INSERT INTO tb_ddztb (ddzt) VALUES ('等待买家付款');
INSERT INTO tb_ddztb (ddzt) VALUES ('买家已付款，等待卖家发货');
INSERT INTO tb_ddztb (ddzt) VALUES ('卖家已发货，等待买家确认');
INSERT INTO tb_ddztb (ddzt) VALUES ('交易成功');
INSERT INTO tb_ddztb (ddzt) VALUES ('交易关闭');
INSERT INTO tb_ddztb (ddzt) VALUES ('退款中的订单');
INSERT INTO tb_ddztb (ddzt) VALUES ('换货中的订单');
INSERT INTO tb_ddztb (ddzt) VALUES ('宝贝已买下，等待付款。');
